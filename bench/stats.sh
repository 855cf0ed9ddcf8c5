# shellcheck shell=bash
# Sourced by the bench scripts, whose tables share these awk functions:
# put "$stats_awk" before a program's own text.
#   sort(v, n)    sorts v[1..n] in place;
#   median(v, n)  sorts v[1..n] too, and returns their median.
# shellcheck disable=SC2034 # read by the scripts that source this
stats_awk='
  function sort(v, n,    i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
  }
  function median(v, n) { sort(v, n); return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }
'
