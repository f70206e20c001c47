#!/usr/bin/env python3
"""The table of every field of every JSON document, made from docs/schema.

Writes the tables between the markers "<!-- fields: begin -->" and
"<!-- fields: end -->" of docs/analyses.md; with --check, says whether the
file already holds them (a test runs it so).

usage: schema_fields.py SOURCE_DIR [--check]
"""
import json
import os
import re
import sys

COMMANDS = ('run', 'crossval', 'compare', 'check')
BEGIN, END = '<!-- fields: begin -->', '<!-- fields: end -->'


def resolve(schema, node):
    while '$ref' in node:
        node = schema['$defs'][node['$ref'].split('/')[-1]]
    return node


def type_of(schema, node):
    node = resolve(schema, node)
    if 'const' in node:
        return 'text'
    if 'enum' in node:
        return 'one of ' + ', '.join('null' if v is None else str(v) for v in node['enum'])
    types = node.get('type', [])
    types = [types] if isinstance(types, str) else types
    words = {'number': 'real', 'integer': 'integer', 'string': 'text', 'boolean': 'true/false',
             'object': 'object', 'array': 'list', 'null': 'null'}
    text = ' or '.join(words[t] for t in types)
    if 'array' in types and 'items' in node:
        inner = resolve(schema, node['items'])
        if inner.get('type') not in ('object', ['object', 'null']):
            text = text.replace('list', 'list of ' + type_of(schema, node['items']) + 's', 1)
    return text


def rows(schema, node, path, out):
    node = resolve(schema, node)
    for key, sub in node.get('properties', {}).items():
        field = path + key
        description = sub.get('description', '')
        unit = ''
        m = re.match(r'(.*) \[(.*)\]$', description)
        if m:
            description, unit = m.group(1), m.group(2)
        out.append('| `%s` | %s | %s | %s |' % (field, type_of(schema, sub), unit, description))
        target = resolve(schema, sub)
        if 'properties' in target:
            rows(schema, target, field + '.', out)
        elif 'items' in target:
            items = resolve(schema, target['items'])
            if 'properties' in items:
                rows(schema, items, field + '[].', out)
        elif 'additionalProperties' in target and isinstance(target['additionalProperties'], dict):
            pass


def tables(source):
    text = [BEGIN]
    for name in COMMANDS:
        with open(os.path.join(source, 'docs', 'schema', name + '.schema.json')) as f:
            schema = json.load(f)
        text += ['', '### %s ([schema/%s.schema.json](schema/%s.schema.json))' % (
            schema['title'], name, name), '',
                 '| Field | Type | Unit | Meaning |', '|---|---|---|---|']
        rows(schema, schema, '', text)
    text += ['', END]
    return '\n'.join(text)


def main():
    source = sys.argv[1]
    doc = os.path.join(source, 'docs', 'analyses.md')
    with open(doc) as f:
        current = f.read()
    start, stop = current.find(BEGIN), current.find(END)
    if start < 0 or stop < 0:
        print('docs/analyses.md has no field table markers')
        sys.exit(1)
    wanted = current[:start] + tables(source) + current[stop + len(END):]
    if '--check' in sys.argv:
        if wanted != current:
            print('docs/analyses.md: the field tables differ from docs/schema; run '
                  'tools/schema_fields.py to write them again')
            sys.exit(1)
        print('1 passed, 0 failed')
        return
    with open(doc, 'w') as f:
        f.write(wanted)


if __name__ == '__main__':
    main()
