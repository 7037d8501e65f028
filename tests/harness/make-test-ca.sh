#!/usr/bin/env bash
# make-test-ca.sh <dir>
# The project's test certificate authorities, made fresh for each build and
# never committed: "ca" signs the local test servers' certificates, "other-ca"
# signs certificates that a client trusting only "ca" must refuse. Servers are
# addressed by DNS name, except the DNS-over-HTTPS resolvers, which are
# addressed by IP like the real ones: their certificates name 127.0.0.1 (or
# another address, or come from the other CA, for the refusals).
set -eu
dir=$1
# Raised whenever the set of certificates changes, so that an older folder is
# made again rather than lacking a certificate the server now loads.
version=2
mkdir -p "$dir"
cd "$dir"
[ "$(cat .complete 2>/dev/null)" = "$version" ] && exit 0
rm -f .complete

make_ca() {
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -sha256 \
        -keyout "$1.key" -out "$1.pem" -subj "/CN=$2" >/dev/null 2>&1
}
# make_cert <name> <ca> <names, comma-separated: DNS names or IPv4 addresses>
make_cert() {
    local san
    san=$(echo "$3" | sed -E 's/([^,]+)/DNS:\1/g; s/DNS:([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+)(,|$)/IP:\1\2/g')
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
make_cert doh ca "localhost,127.0.0.1"
make_cert doh-other-address ca "127.0.0.2"
make_cert doh-other-ca other-ca "127.0.0.1"
echo "$version" >.complete
