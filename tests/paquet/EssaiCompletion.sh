#!/usr/bin/env bash
# La complétion de clicharbre-cli, jouée sur un petit arbre : pour chaque ligne tapée,
# ce qu'elle doit proposer (dans l'ordre alphabétique).
# EssaiCompletion.sh BASH_COMPLETION SCRIPT
# Sans set -e : les fonctions de bash-completion rendent souvent un code non nul.
# shellcheck disable=SC1090
source "$1"
# shellcheck disable=SC1090
source "$2"

arbre="$(mktemp -d)"
trap 'rm -rf "$arbre"' EXIT
mkdir "$arbre/Photos" "$arbre/Pays"
touch "$arbre/catalogue.csv" "$arbre/image.jpg"
cd "$arbre"

cas=(
  "--|--annexes --csv --fils --help --json --sans-index --source --tous-formats --version --videos --vider-index"
  "--t|--tous-formats"
  "|Pays Photos"
  "P|Pays Photos"
  "--csv |Pays Photos catalogue.csv image.jpg"
  "--csv c|catalogue.csv"
  "--json c|catalogue.csv"
  "-j |"
  "--fils |"
  "--csv x.csv -j 4 |Pays Photos"
  "--tous-formats Ph|Photos"
)
echecs=0
for ligne in "${cas[@]}"; do
  tape="${ligne%%|*}"
  attendu="${ligne#*|}"
  read -ra COMP_WORDS <<<"clicharbre-cli $tape"
  # Une ligne finie par une espace complète un mot vide.
  [[ $tape == *" " || -z $tape ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="clicharbre-cli $tape"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _clicharbre_cli || true
  obtenu="$(printf '%s\n' "${COMPREPLY[@]}" | sed 's:/$::' | LC_ALL=C sort | xargs)"
  if [ "$obtenu" != "$attendu" ]; then
    echo "« clicharbre-cli $tape » : attendu « $attendu », obtenu « $obtenu »" >&2
    echecs=$((echecs + 1))
  fi
done
[ "$echecs" -eq 0 ] && echo "complétion : ${#cas[@]} cas justes"
exit "$echecs"
