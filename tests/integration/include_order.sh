#!/usr/bin/env bash
# Fails on an include that points up: between the layers (apps → client → script → engine → core),
# into client/boot/ from any other client folder, and between client subsystems against the order the
# README's Layout declares.
set -euo pipefail
root=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
exec python3 - "$root" <<'PY'
import pathlib, re, sys

root = pathlib.Path(sys.argv[1])
LAYERS = ["core", "engine", "script", "client"]
include = re.compile(r'^\s*#\s*include\s*"([a-z]+)/([a-z]+)?/?')

readme = (root / "README.md").read_text(encoding="utf-8")
declared = re.search(r"Client subsystems, lowest first:(.*?)\.\n\n", readme, re.S)
if not declared:
    sys.exit("include_order: the README's Layout declares no client subsystem order")
order = re.findall(r"`([a-z]+)/`", declared.group(1))
rank = {name: i for i, name in enumerate(order)}

faults = []
for layer_index, layer in enumerate(LAYERS):
    for path in sorted((root / "src" / layer).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(root / "src")
        parts = rel.parts
        subsystem = parts[1] if layer == "client" and len(parts) > 2 else None
        if subsystem is not None and subsystem not in rank:
            faults.append(f"{rel}: client/{subsystem}/ is not in the README's declared order")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = include.match(line)
            if not m:
                continue
            target, folder = m.group(1), m.group(2)
            where = f"src/{rel}:{number}: {line.strip()}"
            if target in LAYERS and LAYERS.index(target) > layer_index:
                faults.append(f"{where}: {layer} may not include {target}")
            elif target == "client" and subsystem is not None and folder and folder != subsystem:
                if folder == "boot":
                    faults.append(f"{where}: only boot/ itself includes boot/")
                elif folder not in rank:
                    faults.append(f"{where}: client/{folder}/ is not in the README's declared order")
                elif rank[folder] > rank[subsystem]:
                    faults.append(f"{where}: {subsystem}/ is below {folder}/ in the declared order")
for fault in faults:
    print(fault)
if faults:
    sys.exit(f"include_order: {len(faults)} include(s) point up")
print(f"include_order: every include points down (client order: {' < '.join(order)})")
PY
