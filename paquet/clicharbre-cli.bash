# Complétion bash de clicharbre-cli : les options, un fichier après --csv et --json,
# un dossier sinon, puisque le programme n'attend qu'un dossier.
_clicharbre_cli() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --csv | --json)
            _filedir
            return
            ;;
        -j | --fils)
            # Un nombre de fils : rien de sensé à proposer.
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--csv --json --fils -j --tous-formats --videos --annexes --source --sans-index --vider-index --help --version' -- "$cur"))
        return
    fi
    _filedir -d
} &&
    complete -F _clicharbre_cli clicharbre-cli
