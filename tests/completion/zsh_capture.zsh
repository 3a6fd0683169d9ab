# Sourced in the interactive zsh that zsh_complete.zsh drives: Tab prints the matches and ends the shell.
autoload -Uz compinit && compinit -u -D
# The completion functions add matches through compadd: print what each call adds after matching.
compadd() {
  if (( ${@[(I)-[OAD]]} )); then  # a call that only filters into an array adds nothing
    builtin compadd "$@"
    return
  fi
  local -a matches
  builtin compadd -O matches "$@"
  (( $#matches )) && print -rl -- '' ${matches/#/MATCH:}
  builtin compadd "$@"
}
finish_capture() { print -r -- END; exit; }
comppostfuncs=(finish_capture)
bindkey '^I' complete-word
print -r -- READY
