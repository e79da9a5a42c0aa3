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

# Runs a command as the owner of the checkout when root runs in another user's checkout, else as it is.
asOwner() {
    local owner
    owner=$(checkoutOwner)
    if [[ -n $owner ]]; then runuser -u "$owner" -- "$@"; else "$@"; fi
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
    exec runuser -u "$owner" -- "$@"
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
