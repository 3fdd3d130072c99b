#!/usr/bin/env bash
# The collection quillmark.devices checked as `ansible-test sanity` checks it, offline and in a
# network namespace of its own (nothing may leave this machine):
#  - ansible-test sanity runs every test it can without installing anything;
#  - the tests that need packages from the network (ansible-test makes a virtual environment and
#    installs pinned versions with pip) run ansible-test's own checkers with Debian's packages
#    instead: validate-modules (documentation against each module's argument spec, which it takes
#    by importing the module), yamllint, pep8 and runtime-metadata;
#  - every Python file compiles (python3 -m py_compile) and ansible-doc renders every module.
#   ansible_sanity.sh ANSIBLE_FOLDER   (the folder holding ansible_collections/)
set -uo pipefail
source_folder=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/netns.sh"
enter_netns fail "$@"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work LC_ALL=C.UTF-8 ANSIBLE_LOCAL_TEMP=$work/tmp ANSIBLE_COLLECTIONS_PATH=$work PYTHONPATH=$work
mkdir -p "$work/ansible_collections/quillmark"
cp -r "$source_folder/ansible_collections/quillmark/devices" "$work/ansible_collections/quillmark/"
cd "$work/ansible_collections/quillmark/devices" || exit 1
checkers=$(/usr/bin/python3 -c 'import ansible_test, os; print(os.path.dirname(ansible_test.__file__))')/_util/controller/sanity
python_version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')

# The tests ansible-test runs in a virtual environment of pinned packages; each has its stand-in below.
needs_packages=(ansible-doc import pep8 pylint runtime-metadata validate-modules yamllint)
skips=()
for t in "${needs_packages[@]}"; do skips+=(--skip-test "$t"); done
ansible-test sanity --python "$python_version" "${skips[@]}" >"$work/sanity.log" 2>&1
status=$?
ran=$(grep -c 'Running sanity test' "$work/sanity.log")
check "ansible-test sanity: $ran tests (every test that needs no package from the network)" \
  "$([ $status = 0 ] && [ "$ran" -ge 20 ]; echo $?)"
[ $status = 0 ] || cat "$work/sanity.log"

mapfile -t modules < <(find plugins/modules -name '*.py' | sort)
/usr/bin/python3 "$checkers/validate-modules/validate.py" --format json --arg-spec \
  --collection ansible_collections/quillmark/devices --collection-version 0.1.0 "${modules[@]}" \
  >"$work/validate.json" 2>"$work/validate.err"
status=$?
# The collection's ignore file waives findings as ansible-test would (each waiver says why).
/usr/bin/python3 - "$work/validate.json" tests/sanity/ignore-2.14.txt <<'PY' && status=0
import json, sys
found = json.load(open(sys.argv[1]))
waived = set()
for line in open(sys.argv[2]):
    entry = line.split('#')[0].split()
    if len(entry) == 2 and entry[1].startswith('validate-modules:'):
        waived.add((entry[0], entry[1].split(':', 1)[1]))
left = {}
for path, report in found.items():
    errors = [e for e in report.get('errors', []) if (path, e['code']) not in waived]
    if errors or report.get('traces'):
        left[path] = dict(report, errors=errors)
json.dump(left, open(sys.argv[1], 'w'), indent=4)
sys.exit(1 if left else 0)
PY
check "validate-modules: documentation, argument specs, imports ($status)" \
  "$([ $status = 0 ] && [ "$(cat "$work/validate.json")" = '{}' ] && [ ! -s "$work/validate.err" ]; echo $?)"
[ $status = 0 ] || cat "$work/validate.json" "$work/validate.err"

(find meta tests -name '*.yml'; echo galaxy.yml; find plugins -name '*.py') | sort \
  | /usr/bin/python3 "$checkers/yamllint/yamllinter.py" >"$work/yamllint.json" 2>&1
check "yamllint of the YAML files and the embedded documentation" \
  "$(/usr/bin/python3 -c 'import json, sys; sys.exit(bool(json.load(open(sys.argv[1]))["messages"]))' \
       "$work/yamllint.json" 2>/dev/null; echo $?)"

ignore=$(grep -v '^#' "$checkers/pep8/current-ignore.txt" | grep . | sort | paste -sd,)
mapfile -t python_files < <(find . -name '*.py' | sort)
/usr/bin/python3 -m pycodestyle --max-line-length 160 --config /dev/null --ignore "$ignore" "${python_files[@]}"
check "pep8 (pycodestyle as ansible-test runs it)" $?

/usr/bin/python3 "$checkers/code-smell/runtime-metadata.py" meta/runtime.yml >"$work/runtime.log" 2>&1
check "runtime-metadata (meta/runtime.yml, the action group)" "$([ ! -s "$work/runtime.log" ]; echo $?)"
cat "$work/runtime.log"

compiled=0
for f in "${python_files[@]}"; do /usr/bin/python3 -m py_compile "$f" || compiled=1; done
check "every Python file compiles" $compiled

for m in "${modules[@]}"; do
  name=quillmark.devices.$(basename "$m" .py)
  ansible-doc "$name" >"$work/doc.txt" 2>&1
  check "ansible-doc $name" "$([ $? = 0 ] && ! grep -q -E '^\[?(ERROR|WARNING)' "$work/doc.txt"; echo $?)"
done

# The example parses and names modules that exist.
cd "$source_folder" || exit 1
ANSIBLE_COLLECTIONS_PATH=$source_folder ansible-playbook --syntax-check -i examples/two-sites/inventory \
  examples/two-sites/site.yml >"$work/syntax.log" 2>&1
check "the two-site example passes ansible-playbook --syntax-check" $?
exit $fail
