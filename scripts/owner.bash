# Whose files the checkout holds: sourced by each script that writes into it.
#
# Root, as under sudo, would leave files in a user's own checkout that the user can no longer change, and the
# user's next build would fail on them. So root, in a checkout that belongs to another user, installs what is
# missing and then does everything else as that user.

checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The name of the user who owns the checkout, when root runs in a checkout of another user; else nothing.
checkoutOwner() {
    ((EUID == 0)) || return 0
    local uid
    uid=$(stat -c %u "$checkout")
    ((uid != 0)) || return 0
    # An owner without an account, as in a container, has no home to build in: root builds, and the owner
    # is told what to do before the next build (checkBuildFolder).
    id -nu "$uid" 2>/dev/null || true
}

# Sets `environment` to the arguments for env that give a command run as `user` by runuser the user's own
# folders. runuser passes on root's environment but for HOME, SHELL, USER and LOGNAME, such as
# XDG_CACHE_HOME=/root/.cache, where ccache would fail. So what points into root's home or runtime folder is
# left out, or such entries of a list, as in PATH, and the user's own runtime folder takes the place of root's.
environmentFor() {
    local user=$1 folders=() home runtime
    home=$(getent passwd 0 | cut -d: -f6)
    [[ -z $home || $home == / ]] || folders+=("$home")
    folders+=(/run/user/0)
    [[ -z ${XDG_RUNTIME_DIR:-} ]] || folders+=("$XDG_RUNTIME_DIR")

    # env takes its options before the variables that it sets.
    local removed=(-u XDG_RUNTIME_DIR) given=()
    runtime=/run/user/$(id -u "$user")
    [[ ! -d $runtime || $(stat -c %U "$runtime") != "$user" ]] || given+=("XDG_RUNTIME_DIR=$runtime")
    local name value entries entry kept dropped
    while IFS= read -r name; do
        case $name in HOME | SHELL | USER | LOGNAME | PWD | XDG_RUNTIME_DIR) continue ;; esac
        value=${!name}
        [[ $value == */* && $value != *$'\n'* ]] || continue
        IFS=: read -ra entries <<<"$value"
        kept=() dropped=0
        for entry in "${entries[@]}"; do
            if inFolders "$entry" "${folders[@]}"; then dropped=1; else kept+=("$entry"); fi
        done
        if ((!dropped)); then
            continue
        elif ((${#kept[@]})); then
            given+=("$name=$(IFS=: && echo "${kept[*]}")")
        else
            removed+=(-u "$name")
        fi
    done < <(compgen -e)
    environment=("${removed[@]}" "${given[@]}")
}

# Whether the path $1 lies in one of the folders that follow.
inFolders() {
    local path=$1 folder
    shift
    for folder; do
        [[ $path != "$folder" && $path != "$folder"/* ]] || return 0
    done
    return 1
}

# Runs a command as the owner of the checkout when root runs in another user's checkout, else as it is.
asOwner() {
    local owner
    owner=$(checkoutOwner)
    [[ -n $owner ]] || {
        "$@"
        return
    }
    local environment
    environmentFor "$owner"
    runuser -u "$owner" -- env "${environment[@]}" "$@"
}

# Run by root in another user's checkout, runs the command given, the calling script itself, again as that
# user, and does not return. Else returns at once.
becomeOwner() {
    local owner
    owner=$(checkoutOwner)
    [[ -n $owner ]] || return 0
    echo "This checkout is $owner's: going on as $owner, so that its files stay $owner's." >&2
    # Such as those that a build as root left before.
    [[ ! -e $checkout/build ]] || chown -R --from=0 "$owner:" "$checkout/build"
    local environment
    environmentFor "$owner"
    exec runuser -u "$owner" -- env "${environment[@]}" "$@"
}

# Runs a command, and does not return, as the user who typed it: under sudo, the user who called sudo, whose
# desktop it is; else as it is.
execAsCaller() {
    if ((EUID == 0)) && [[ -n ${SUDO_USER:-} && $SUDO_USER != root ]]; then
        local environment
        environmentFor "$SUDO_USER"
        exec runuser -u "$SUDO_USER" -- env "${environment[@]}" "$@"
    fi
    exec "$@"
}

# Whether the user can run commands as root with sudo, though perhaps with a password.
canSudo() {
    command -v sudo >/dev/null || return 1
    sudo -n true 2>/dev/null && return 0
    id -nG 2>/dev/null | grep -qw sudo
}

# Stops, and says what to do, when the build folder holds files that the user cannot change, such as root's
# from a build under sudo.
checkBuildFolder() {
    ((EUID != 0)) && [[ -e $checkout/build ]] || return 0
    local foreign
    foreign=$(find "$checkout/build" ! -user "$EUID" -print -quit 2>/dev/null || true)
    [[ -n $foreign ]] || return 0
    local user other owner
    # A user id without an account, as in a container, has no name; its group may have none either.
    if user=$(id -nu 2>/dev/null); then owner="$user:"; else user="user $EUID" owner="$EUID:$(id -g)"; fi
    other=$(stat -c %U "$foreign")
    local command
    command="chown -R $owner $(printf %q "$checkout/build")"
    {
        echo "The build folder holds files of $other, such as $foreign,"
        echo "which a build run as $other left there. As $user, the build cannot change them."
        if canSudo; then
            echo "Give them back to $user with"
            echo "    sudo $command"
        else
            echo "Give them back to $user: as root, run"
            echo "    $command"
        fi
        echo "and run this command again."
    } >&2
    exit 1
}
