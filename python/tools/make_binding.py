"""Generates the cffi binding of the public headers at build time.

Reads morvane.h, morvanecv.h and the headers they include, keeps their
declarations (types, integer constants, functions) as cffi's cdef text, and
writes two files into the output folder:
  _morvane.c   the extension module's C source (cffi API mode), which includes
               the real headers, so the compiler checks every binding;
  _exports.py  each export's return type and named parameters, from which the
               Pythonic layer builds its keyword-argument functions.

Usage: make_binding.py OUTPUT_DIR [-I FOLDER]... HEADER...
"""
import os
import re
import sys

import cffi

INCLUDE = re.compile(r'#\s*include\s+"([^"]+)"')
DEFINE = re.compile(r'#\s*define\s+([A-Z][A-Z0-9_]*)\s+(-?\d+)[uUlL]*\s*(/\*.*)?$')
API_MACRO = re.compile(r'#\s*define\s+([A-Z][A-Z0-9_]*_API)\b')
DECLARATION = re.compile(r'\b([A-Z][A-Z0-9]*_API)\s+([^;{}()]+?)\s*\b(\w+)\s*\(([^)]*)\)\s*;')


def strip_comments(text):
    return re.sub(r'/\*.*?\*/', '', re.sub(r'//[^\n]*', '', text), flags=re.S)


def header_lines(path, seen):
    """Declarations of one header and its project includes, in include order.
    Conditional blocks are dropped except the include guard, which keeps out
    the platform and C++ branches; the export macros are collected to strip."""
    path = os.path.realpath(path)
    if path in seen:
        return [], set()
    seen.add(path)
    lines, macros = [], set()
    text = strip_comments(open(path, encoding='utf-8').read())
    depth, skip_from = 0, None
    folder = os.path.dirname(path)
    for line in text.splitlines():
        s = line.strip()
        if re.match(r'#\s*if', s):
            depth += 1
            guard = depth == 1 and re.match(r'#\s*ifndef\s+\w+_H\b', s)
            if skip_from is None and not guard:
                skip_from = depth
            continue
        if re.match(r'#\s*endif', s):
            if skip_from == depth:
                skip_from = None
            depth -= 1
            continue
        if re.match(r'#\s*(else|elif)', s):
            continue
        m = API_MACRO.match(s)
        if m:
            macros.add(m.group(1))
        if skip_from is not None:
            continue
        m = INCLUDE.match(s)
        if m:
            sub, sub_macros = header_lines(find_include(m.group(1), folder), seen)
            lines += sub
            macros |= sub_macros
            continue
        m = DEFINE.match(s)
        if m:
            lines.append('#define %s %s' % (m.group(1), m.group(2)))
            continue
        if s.startswith('#'):
            continue
        lines.append(line)
    return lines, macros


SEARCH = []


def find_include(name, folder):
    for d in [folder] + SEARCH:
        p = os.path.join(d, name)
        if os.path.exists(p):
            return p
    raise SystemExit('make_binding: cannot find included header ' + name)


def parameters(text):
    """(C type, name) of each parameter of a declaration."""
    text = ' '.join(text.split())
    if text in ('', 'void'):
        return []
    out = []
    for p in text.split(','):
        p = p.strip()
        if p.endswith('[]'):
            p = p[:-2].rstrip()
            m = re.match(r'(.*?)(\w+)$', p)
            p = m.group(1) + '*' + m.group(2)
        m = re.match(r'(.*?)(\w+)$', p)
        ctype = ' '.join(m.group(1).replace('*', ' * ').split()).replace('* *', '**')
        out.append((ctype, m.group(2)))
    return out


def main(argv):
    out_dir, rest = argv[1], argv[2:]
    headers = []
    while rest:
        if rest[0] == '-I':
            SEARCH.append(rest[1])
            rest = rest[2:]
        else:
            headers.append(rest.pop(0))
    seen, lines, macros = set(), [], set()
    for h in headers:
        sub, sub_macros = header_lines(h, seen)
        lines += sub
        macros |= sub_macros
    text = '\n'.join(lines)
    exports = []
    for m in DECLARATION.finditer(' '.join(text.split())):
        restype = ' '.join(m.group(2).split())
        exports.append((m.group(3), restype, parameters(m.group(4))))
    for macro in macros:
        text = re.sub(r'\b%s\b' % macro, '', text)
    ffi = cffi.FFI()
    ffi.cdef(text)
    includes = ''.join('#include "%s"\n' % os.path.basename(h) for h in headers)
    ffi.set_source('morvane._morvane', includes)
    os.makedirs(out_dir, exist_ok=True)
    ffi.emit_c_code(os.path.join(out_dir, '_morvane.c'))
    with open(os.path.join(out_dir, '_exports.py.tmp'), 'w', encoding='utf-8') as f:
        f.write('# Generated from the public headers: export -> (return type, [(C type, name)]).\n')
        f.write('EXPORTS = {\n')
        for name, restype, params in exports:
            f.write('    %r: (%r, %r),\n' % (name, restype, params))
        f.write('}\n')
    os.replace(os.path.join(out_dir, '_exports.py.tmp'), os.path.join(out_dir, '_exports.py'))


if __name__ == '__main__':
    main(sys.argv)
