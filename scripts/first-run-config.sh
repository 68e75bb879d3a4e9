#!/usr/bin/env bash
# Creates, when it does not exist yet, the installation's configuration file holding the two
# first-run passwords; the application reads them at start and never shows them.
set -euo pipefail
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
dir="$config_home/com.orvalia.Orvalia"
file="$dir/first-run.json"
[ -f "$file" ] && exit 0

random_password() { # length
    local length=$1 letters digits symbols body
    letters=$(LC_ALL=C tr -dc 'A-HJ-NP-Za-km-z' </dev/urandom | head -c $((length - 3)))
    digits=$(LC_ALL=C tr -dc '2-9' </dev/urandom | head -c 2)
    symbols=$(LC_ALL=C tr -dc '@#%+=' </dev/urandom | head -c 1)
    body="$letters$digits$symbols"
    # shuffle the characters so that digits and the symbol are not always at the end
    echo "$body" | fold -w1 | shuf | tr -d '\n'
}

mkdir -p "$dir"
umask 077
admin=$(random_password 13)
reception=$(random_password 14)
printf '{\n  "admin": "%s",\n  "reception": "%s"\n}\n' "$admin" "$reception" >"$file"
chmod 600 "$file"
echo "Mots de passe de première installation créés dans : $file"
