#!/usr/bin/env bash
# make-test-ca.sh <dir>
# The project's test certificate authorities, made fresh for each build and
# never committed: "ca" signs the local test servers' certificates (DNS names
# only, since libcurl's name check under Wine matches no IP address), "other-ca"
# signs a certificate that a client trusting only "ca" must refuse.
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"
[ -f .complete ] && exit 0

make_ca() {
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -sha256 \
        -keyout "$1.key" -out "$1.pem" -subj "/CN=$2" >/dev/null 2>&1
}
# make_cert <name> <ca> <dns names, comma-separated>
make_cert() {
    local san
    san=$(echo "$3" | sed 's/\([^,]*\)/DNS:\1/g')
    openssl req -newkey rsa:2048 -nodes -sha256 -keyout "$1.key" -out "$1.csr" \
        -subj "/CN=${3%%,*}" >/dev/null 2>&1
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" >"$1.ext"
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial \
        -days 3650 -sha256 -extfile "$1.ext" -out "$1.pem" >/dev/null 2>&1
    rm -f "$1.csr" "$1.ext"
}

make_ca ca "IXO Test CA"
make_ca other-ca "IXO Other Test CA"
make_cert localhost ca "localhost,ixo-primary.test,ixo-fallback.test,ixo-dns1.test,ixo-dns2.test"
make_cert wrong-name ca "not-this-host.test"
make_cert other-localhost other-ca "localhost"
touch .complete
