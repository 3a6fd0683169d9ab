#!/usr/bin/env bash
# Completes command lines in a real shell with the generated completions, loaded the way the shell
# finds them once installed, and checks the offers.
# Usage: completion_test.sh bash|zsh|fish SHARE_DIR PROGRAM_DIR
set -u
shell=$1
share=$(realpath "$2")
program_dir=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The folder completed in: two directories and a file that only a file completion would offer.
mkdir "$work/alpha" "$work/beta" && touch "$work/alfile"
cd "$work" || exit 1
# No user configuration of any shell may take part.
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share
export PATH=$program_dir:$PATH

# Each case: the line up to the cursor, then the offers, sorted and joined by spaces.
cases=(
  'wdmr-cli --net'                  '--network'
  'wdmr-cli -'                      '--datadir --help --network --rpc-port --snippet -h'
  'wdmr-cli getblock 1 --sn'        '--snippet'
  'wdmr-cli --network '             'mainnet regtest testnet'
  'wdmr-cli --network te'           'testnet'
  'wdmr-cli --network='             'mainnet regtest testnet'
  'wdmr-cli --network=re'           'regtest'
  'wdmr-cli --datadir a'            'alpha'
  'wdmr-cli --datadir=a'            'alpha'
  'wdmr-cli --datadir='             'alpha beta'
  'wdmr-cli getblock --datadir '    'alpha beta'
  'wdmr-cli --rpc-port '            ''
  'wdmr-cli -- --'                  ''
  'wdmr-cli -- --network '          ''
  'wdmr-cli --snippet -- getblock --d' ''
  # The method and the parameters are the user's words: no option is pushed into them.
  'wdmr-cli '                       ''
  'wdmr-cli getblock '              ''
  # An option given once is not offered again (it may be given once); either name of --help counts.
  'wdmr-cli --network testnet --'   '--datadir --help --rpc-port --snippet'
  'wdmr-cli --network=testnet -'    '--datadir --help --rpc-port --snippet -h'
  'wdmr-cli --datadir alpha --d'    ''
  'wdmr-cli --snippet getblock --s' ''
  'wdmr-cli -h --'                  '--datadir --network --rpc-port --snippet'
)

# The offers for one line, one a line, as each shell gives them.
complete_bash() {
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion wdmr-cli || exit 1
    # readline breaks words at "=" as well as at blanks.
    line=${1//=/ = }
    read -ra COMP_WORDS <<<"$line"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$1 COMP_POINT=${#1}
    completer=$(complete -p wdmr-cli | sed -n "s/.*-F \([^ ]*\).*/\1/p")
    "$completer" wdmr-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$1"
}
complete_zsh() { zsh -f "$here/zsh_complete.zsh" "$share/zsh/site-functions" "$1"; }
complete_fish() { XDG_DATA_DIRS=$share fish -c 'complete -C $argv[1]' "$1"; }

export BASH_COMPLETION_USER_DIR=$share/bash-completion
failures=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  line=${cases[i]}
  expected=${cases[i + 1]}
  # fish adds a tab and a description, and repeats an attached option; zsh may offer a match twice.
  got=$("complete_$shell" "$line" | sed -e 's/\t.*//' -e 's|/$||' -e 's/^--[a-z-]*=//' | sort -u | paste -sd ' ')
  if [ "$got" = "$expected" ]; then
    echo "ok:   [$line] -> [$got]"
  else
    echo "FAIL: [$line] -> [$got], expected [$expected]"
    failures=$((failures + 1))
  fi
done
exit "$failures"
