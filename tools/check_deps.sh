#!/usr/bin/env bash
# Every program that the tests run comes from a package that a fresh Debian 12
# machine has once scripts/install-deps.sh has run:
#   - a package of its list, or one that those depend on: `apt-cache depends
#     --recurse`, following Depends and Pre-Depends, the first of each set of
#     alternatives (the one apt installs when none is there yet) and a virtual
#     package only when one package provides it;
#   - or a package of priority required or important, which every Debian has.
# The programs are the words in command position in the tests' shell scripts
# (tests/, tools/, fuzz/); in a C++ file that starts processes itself
# (system, popen, exec, posix_spawn), the first words of its string literals
# and of their commands after | ; && ||; the programs named first in a Python
# list. Each that is a program on this machine is looked up with dpkg -S; a
# program of no package (installed by hand) fails too.
#   check_deps.sh [SOURCE-ROOT] [--without PACKAGE]...
# --without takes a package out of the list, to see that the check fails then.
set -uo pipefail
root=.
without=()
while (($#)); do
  case $1 in
    --without) without+=("$2"); shift 2 ;;
    *) root=$1; shift ;;
  esac
done
cd "$root" || exit 2
fail() { echo "check_deps: $*" >&2; exit 1; }

mapfile -t listed < <(scripts/install-deps.sh --list) || fail "scripts/install-deps.sh --list failed"
((${#listed[@]})) || fail "scripts/install-deps.sh --list names no package"
roots=()
for p in "${listed[@]}"; do
  keep=true
  for w in "${without[@]}"; do [[ $p == "$w" ]] && keep=false; done
  $keep && roots+=("$p")
done

# The packages a fresh machine gets from the list.
graph=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
          --no-replaces --no-enhances "${roots[@]}" 2>/dev/null) || fail "apt-cache depends failed"
closure=$(awk -v roots="${roots[*]}" '
  # A block per package: its name alone on a line, then "  Depends: X" (" |Depends: X"
  # when the next line is another alternative of the same set), each X followed by
  # the packages that provide it, indented further.
  /^[^ ]/ { pkg = $1; seen[pkg] = 1; open_set = 0; next }
  /^ [ |](Pre)?Depends: / {
    if (!open_set) sets[pkg] = sets[pkg] " " $2
    last = $2
    open_set = substr($0, 2, 1) == "|"
    next
  }
  /^    [^ ]/ { providers[last] = providers[last] " " $1; next }
  END {
    n = split(roots, queue, " ")
    for (i = 1; i <= n; i++) {
      if (!(queue[i] in seen)) { print "UNKNOWN " queue[i]; continue }
      got[queue[i]] = 1
    }
    for (i = 1; i <= n; i++) {
      m = split(sets[queue[i]], deps, " ")
      for (j = 1; j <= m; j++) {
        d = deps[j]
        if (d ~ /^</) {
          if (split(providers[d], p, " ") != 1) continue
          d = p[1]
        }
        sub(/:any$/, "", d)
        if (!(d in got)) { got[d] = 1; queue[++n] = d }
      }
    }
    for (d in got) print d
  }' <<<"$graph")
unknown=$(sed -n 's/^UNKNOWN //p' <<<"$closure")
[[ -z $unknown ]] || fail "apt-cache knows no package named $unknown (run 'sudo apt-get update' once)"

# Each program with the first place that runs it.
sources=$(find tests tools fuzz -type f \( -name '*.sh' -o -name '*.bash' -o -name '*.py' -o -name '*.cc' -o -name '*.hh' \) | sort)
starting=$(grep -lE '\b(system|popen|exec[lv]p?e?|posix_spawnp?) *\(' $(grep -E '\.(cc|hh)$' <<<"$sources"))
programs=$(STARTING="$starting" perl -ne '
  BEGIN { %starts = map { $_ => 1 } split /\n/, $ENV{STARTING}; $heredoc = ""; }
  my $where = "$ARGV:$.";
  if ($ARGV =~ /\.(sh|bash)$/) {
    # A here-document is data (a script for another program), not commands.
    if ($heredoc ne "") { $heredoc = "" if /^\t*\Q$heredoc\E$/; next; }
    $heredoc = $1 if /<<-?\s*["\x27]?(\w+)["\x27]?/ && !/<<</;
    # Words, quoted strings and separators; a word in command position is a
    # program, and so is the one after a word that runs the next (env, timeout 5).
    s/(^|\s)#.*//;
    my ($command, $after_timeout) = (1, 0);
    while (/\G\s*(\$\(|&&|\|\||[;&|(){}`]|(?:"(?:\\.|[^"\\])*"|\x27[^\x27]*\x27|[^\s;&|(){}`"\x27])+)/gc) {
      my $t = $1;
      if ($t =~ /^(?:\$\(|&&|\|\||[;&|(){}`])$/) { $command = 1; next; }
      next unless $command;
      if ($after_timeout) { $after_timeout = 0; next if $t =~ /^[\d.]+[smhd]?$/; }
      next if $t =~ /^\w+=/ || $t eq "!";
      $command = 0;
      next unless $t =~ /^(?:\/[\w.+-]+)*\/?[a-zA-Z][\w.+-]*$/;
      push @shell_words, "$t $where";
      $command = $t =~ /^(?:then|do|else|elif|if|while|until|exec|time|command|xargs|sudo|env|nice|timeout)$/;
      $after_timeout = $t eq "timeout";
    }
    # Commands inside double quotes: "$(grep ...)".
    push @shell_words, "$1 $where" while /\$\(\s*((?:\/[\w.+-]+)*\/?[a-zA-Z][\w.+-]*)/g;
    # A function of the scripts is no program, whatever its name.
    $function{$1} = 1 if /^\s*(?:function\s+)?([A-Za-z_][\w.-]*)\s*\(\)/;
  } elsif ($ARGV =~ /\.py$/) {
    print "$1 $where\n" while /\[\s*["\x27]((?:\/[\w.+-]+)*\/?[a-zA-Z][\w.+-]*)["\x27]\s*,/g;
  } elsif ($starts{$ARGV}) {
    while (/"((?:\\.|[^"\\])*)"/g) {
      my $literal = $1;
      print "$1 $where\n" while $literal =~ /(?:^|[;&|]\s*)((?:\/[\w.+-]+)*\/?[a-zA-Z][\w.+-]*)(?=\s|$)/g;
    }
  }
  if (eof) { close ARGV; $heredoc = ""; }
  END { for (@shell_words) { print "$_\n" unless $function{(split / /)[0]}; } }
' -- $sources | sort -u -k1,1)

# The project's own programs are not the system's.
own=" vellux vellux-escp2pdf $(cd utilities && ls *.cc 2>/dev/null | sed 's/\.cc$/.exe/' | tr '\n' ' ')"
standard_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
declare -A found_at candidates
words=()
while read -r word where; do
  [[ -n $word ]] || continue
  [[ $own == *" ${word##*/} "* ]] && continue
  path=$(PATH=$standard_path command -v "$word" 2>/dev/null) || continue
  [[ $path == /* && -x $path && ! -d $path ]] || continue   # a builtin, keyword or function
  # dpkg knows a file by the path its package gave: the real file, or the
  # name as found, on either side of the merged /usr.
  real=$(readlink -f "$path")
  words+=("$word")
  found_at[$word]="$path|$where"
  candidates[$word]="$real $path ${real#/usr} /usr$real ${path#/usr} /usr$path"
done <<<"$programs"
((${#words[@]})) || fail "no program of the tests was found: is $PWD the project's root?"

# One dpkg -S for every candidate path: "pkg[:arch][, pkg]: path" lines.
declare -A owner_of
while IFS= read -r line; do
  [[ $line == diversion\ * || $line != *': /'* ]] && continue
  owner_of[${line#*: }]=${line%%: *}
done < <(dpkg -S ${candidates[*]} 2>/dev/null)
declare -A priority_of
while read -r pkg priority; do priority_of[$pkg]=$priority; done \
  < <(dpkg-query -W -f='${Package} ${Priority}\n' 2>/dev/null)
declare -A in_closure
while read -r pkg; do in_closure[$pkg]=1; done <<<"$closure"

missing=()
for word in "${words[@]}"; do
  path=${found_at[$word]%%|*} where=${found_at[$word]#*|}
  owners=
  for candidate in ${candidates[$word]}; do
    owners=${owner_of[$candidate]:-}
    [[ -n $owners ]] && break
  done
  if [[ -z $owners ]]; then
    missing+=("$word ($path, of no package: installed by hand; run in $where)")
    continue
  fi
  ok=false
  for pkg in ${owners//,/ }; do
    pkg=${pkg%%:*}
    [[ -n ${in_closure[$pkg]:-} || ${priority_of[$pkg]:-} == required || ${priority_of[$pkg]:-} == important ]] \
      && { ok=true; break; }
  done
  $ok || missing+=("$word (package ${owners//, /, }; run in $where)")
done
checked=${#words[@]}

if ((${#missing[@]})); then
  echo "check_deps: a fresh machine would lack what the tests run; add the packages to scripts/install-deps.sh:"
  printf '  %s\n' "${missing[@]}"
  exit 1
fi
echo "check_deps: the $checked programs that the tests run all come with scripts/install-deps.sh's ${#roots[@]} packages or with every Debian"
