# bash completion for qvchart, qvsetup and qvjournal. The options are read from the
# programs' own --help, so new options complete without a change here.

_quorvale()
{
    local cur prev words cword
    _init_completion -s || return

    case $prev in
        --snapshot)
            _filedir png
            return
            ;;
        --ics)
            _filedir ics
            return
            ;;
        --file | --compare)
            _filedir
            return
            ;;
        --date)
            COMPREPLY=($(compgen -W "$(date +%Y-%m-%d)" -- "$cur"))
            return
            ;;
        --find)
            COMPREPLY=($(compgen -W "clear best critical" -- "$cur"))
            return
            ;;
        --days | --remind-days | --rate | --top)
            return
            ;;
        --remind)
            COMPREPLY=($(compgen -W "08:00 none" -- "$cur"))
            return
            ;;
        --palette)
            COMPREPLY=($(compgen -W "standard colour-blind" -- "$cur"))
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    fi
} &&
    complete -F _quorvale qvchart qvsetup qvjournal

# ex: filetype=sh
