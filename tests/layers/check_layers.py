#!/usr/bin/env python3
"""Checks every #include of the production code against the layer table of
the README ("Source layout"): a file may include headers of its own folder
and of the layers its folder builds on, directly or through them. Also fails
on a folder that the table does not list, on a table whose layers build on
one another in a cycle, on SDL's headers outside the layers marked SDL, and
on a layer's library (zintor_<layer>, "/" written "_") that links the
library of a layer it does not build on.

Usage: check_layers.py <repository root>
       check_layers.py --self-test
"""

import os
import re
import shutil
import sys
import tempfile

SOURCE_SUFFIXES = ('.h', '.cpp', '.inc')
NOT_PRODUCTION = {'tests', 'bench', 'build', 'cmake', 'scripts', 'demo'}
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s*<([^>]+)>')
SDL_MARK = 'SDL'
LINK_CALL = re.compile(r'\b(zintor_library|target_link_libraries)\s*\(([^)]*)\)', re.S)


def read_table(readme):
    """Rows of the layer table: {layer: set of layers it builds on}, and the
    layers marked SDL."""
    layers, sdl, inside = {}, set(), False
    for line in readme.splitlines():
        if line.startswith('## '):
            inside = line.strip() == '## Source layout'
            continue
        if not inside or not line.startswith('|'):
            continue
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if len(cells) != 3 or not cells[0].endswith('/'):
            continue
        name = cells[0].rstrip('/')
        below = set()
        for item in cells[2].split(','):
            item = item.strip().rstrip('/')
            if item == SDL_MARK:
                sdl.add(name)
            elif item and item != '—':
                below.add(item)
        layers[name] = below
    return layers, sdl


def closure(layers):
    """Every layer each layer may include (itself included); errors for
    unknown names and cycles."""
    errors, result = [], {}

    def visit(name, path):
        if name in result:
            return result[name]
        if name in path:
            errors.append('the layers build on one another in a cycle: ' + ' -> '.join(path + [name]))
            return set()
        reach = {name}
        for below in sorted(layers[name]):
            if below not in layers:
                errors.append('%s/ builds on %s/, which the table does not list' % (name, below))
                continue
            reach |= visit(below, path + [name])
        result[name] = reach
        return reach

    for name in sorted(layers):
        visit(name, [])
    return result, errors


def production_files(root, top_folders):
    for top in sorted(top_folders):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def check(root):
    with open(os.path.join(root, 'README.md'), encoding='utf-8') as f:
        layers, sdl = read_table(f.read())
    if not layers:
        return ['README.md: no layer table under "## Source layout"']
    reach, errors = closure(layers)
    if errors:
        return errors
    tops = {l.split('/')[0] for l in layers}
    for entry in sorted(os.listdir(root)):
        full = os.path.join(root, entry)
        # build*/ are the build folders the Makefile makes (build-asan/ ...).
        if (os.path.isdir(full) and not entry.startswith('.') and not entry.startswith('build') and
                entry not in NOT_PRODUCTION and
                entry not in tops and any(True for _ in production_files(root, [entry]))):
            errors.append('%s/ holds sources but is no layer of the table' % entry)
    for path in production_files(root, tops):
        layer = os.path.dirname(path)
        if layer not in layers:
            errors.append('%s: %s/ is no layer of the table' % (path, layer))
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            quoted = QUOTED.match(line)
            if quoted:
                target = quoted.group(1)
                target_layer = os.path.dirname(target)
                if target.split('/')[0] not in tops:
                    continue  # a file next to it, or a generated one
                if target_layer not in reach[layer]:
                    errors.append('%s:%d: %s/ includes "%s" of %s/, which it does not build on' %
                                  (path, number, layer, target, target_layer))
                continue
            angled = ANGLED.match(line)
            if angled and angled.group(1).split('/')[0].startswith('SDL') and layer not in sdl:
                errors.append('%s:%d: %s/ includes SDL (<%s>) but is not marked SDL' %
                              (path, number, layer, angled.group(1)))
    errors += check_links(root, layers, reach, tops)
    return errors


def check_links(root, layers, reach, tops):
    """The libraries' link lines in the layers' CMakeLists.txt files."""
    errors = []
    library = {'zintor_' + name.replace('/', '_'): name for name in layers}
    for top in sorted(tops):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            if 'CMakeLists.txt' not in files:
                continue
            path = os.path.relpath(os.path.join(folder, 'CMakeLists.txt'), root)
            with open(os.path.join(root, path), encoding='utf-8') as f:
                text = re.sub(r'#[^\n]*', '', f.read())
            for call, arguments in LINK_CALL.findall(text):
                words = arguments.split()
                if not words:
                    continue
                target = 'zintor_' + words[0] if call == 'zintor_library' else words[0]
                layer = library.get(target)
                if layer is None:
                    continue  # an executable, or a library that is no layer
                for word in words[1:]:
                    below = library.get(word)
                    if below is not None and below not in reach[layer]:
                        errors.append('%s: %s links %s, but %s/ does not build on %s/' %
                                      (path, target, word, layer, below))
    return errors


def self_test():
    """A small tree with one fault of each kind, and the same tree mended."""
    table = ('# T\n\n## Source layout\n\n| Layer | Holds | Builds on |\n|---|---|---|\n'
             '| low/ | x | — |\n| low/sub/ | x | low |\n| high/ | x | low/sub, SDL |\n\n## Next\n')
    files = {
        'low/A.h': '#include "low/A.h"\n#include <cstdio>\n',
        'low/sub/B.cpp': '#include "low/A.h"\n',
        'high/C.cpp': '#include "low/sub/B.h"\n#include "low/A.h"\n#include <SDL/SDL.h>\n',
        'high/CMakeLists.txt': 'zintor_library(high DEPS zintor_low_sub zintor_low SDL::SDL)\n',
    }
    faults = {
        'an upward include': ('low/D.cpp', '#include "high/C.h"\n'),
        'a sub-folder that includes its parent layer from below': ('low/E.h', '#include "low/sub/B.h"\n'),
        'SDL outside the marked layers': ('low/sub/F.cpp', '#include <SDL.h>\n'),
        'a folder the table does not list': ('other/G.cpp', '#include "low/A.h"\n'),
        'a sub-folder the table does not list': ('high/new/H.cpp', '\n'),
        'a library linked against the layers': ('low/CMakeLists.txt',
                                                 '# zintor_low\ntarget_link_libraries(zintor_low PUBLIC\n  zintor_high)\n'),
    }

    made = []

    def tree(extra, readme=table):
        root = tempfile.mkdtemp()
        made.append(root)
        with open(os.path.join(root, 'README.md'), 'w') as f:
            f.write(readme)
        for path, text in list(files.items()) + list(extra.items()):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        return root

    failures = []
    if check(tree({})):
        failures.append('the clean tree is refused: %s' % check(tree({})))
    for what, (path, text) in faults.items():
        if not check(tree({path: text})):
            failures.append('%s passes' % what)
    cyclic = table.replace('| low/ | x | — |', '| low/ | x | high |')
    if not any('cycle' in e for e in check(tree({}, cyclic))):
        failures.append('a cycle in the table passes')
    for root in made:
        shutil.rmtree(root)
    for failure in failures:
        print('self-test: ' + failure)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    errors = check(argv[1])
    for error in errors:
        print(error)
    if not errors:
        print('every include follows the layers')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
