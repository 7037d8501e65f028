#!/usr/bin/env bash
# Exits 0 when this machine can execute 32-bit x86 code (and so could run the
# shipped i686 program under a 32-bit Wine), 1 otherwise.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$dir/exit.s"
as --32 -o "$dir/exit.o" "$dir/exit.s" 2>/dev/null && ld -m elf_i386 -o "$dir/exit" "$dir/exit.o" 2>/dev/null || exit 1
"$dir/exit" 2>/dev/null || exit 1
