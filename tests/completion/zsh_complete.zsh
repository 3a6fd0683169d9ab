# Completes one line in an interactive zsh under a pseudo-terminal, with compinit and the given fpath
# folder, and prints every match the completion system adds.
# Usage: zsh -f zsh_complete.zsh FPATH_DIR LINE
zmodload zsh/zpty
fpath_dir=$1 line=$2
zpty shell zsh -f -i
zpty -w shell "fpath=(${(q)fpath_dir} \$fpath); source ${(q)${0:A:h}}/zsh_capture.zsh"
zpty -r shell out '*READY*'
zpty -w -n shell "$line"$'\t'
zpty -r shell out '*END*'
zpty -d shell
for row in "${(@f)out//$'\r'/}"; do
  [[ $row == *MATCH:* ]] && print -r -- "${row##*MATCH:}"
done
