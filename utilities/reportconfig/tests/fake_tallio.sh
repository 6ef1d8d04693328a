#!/bin/sh
# Stands in for tallio in the front-end's tests.  Prints each argument on a
# line of its own, then 40 lines of 75 bytes (3,000 bytes in all), one line on
# standard error, and exits with code 3.
#   --read-stdin  first reads standard input to its end
#   --signal      ends itself with SIGTERM after the output
#   --cp1252      first prints two lines of windows-1252 text as tallio
#                 writes it: "caf\xe9" and the marks 0xB9 0xAB 0xBB 0x80
for arg in "$@"; do
  printf '%s\n' "$arg"
done
for arg in "$@"; do
  [ "$arg" = "--read-stdin" ] && cat >/dev/null
  [ "$arg" = "--cp1252" ] && printf 'caf\351\n\271\253\273\200\n'
done
pad=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
i=10
while [ $i -lt 50 ]; do
  printf 'line %s %s\n' "$i" "$pad"
  i=$((i + 1))
done
printf 'fake tallio: a line on standard error\n' >&2
for arg in "$@"; do
  [ "$arg" = "--signal" ] && kill -TERM $$
done
exit 3
