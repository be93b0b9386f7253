"""A build backend (PEP 517) for pyproject.toml: configures, builds and
installs the project with CMake into a staging folder, then packs the morvane
package with the shared libraries it needs and morvane-run's data into a
wheel. The package finds the libraries beside itself ($ORIGIN) and the data
in its share/ folder."""
import base64
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

NAME, VERSION = 'morvane', '1.0.0'
PROJECT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _tag():
    python = 'cp%d%d' % sys.version_info[:2]
    return '%s-%s-%s' % (python, python, sysconfig.get_platform().replace('-', '_').replace('.', '_'))


def _stage(work):
    build, stage = os.path.join(work, 'build'), os.path.join(work, 'stage')
    subprocess.run(['cmake', '-S', PROJECT, '-B', build, '-DCMAKE_BUILD_TYPE=Release',
                    '-DMORVANE_BUILD_TESTS=OFF', '-DMORVANE_BUILD_EXAMPLES=OFF', '-DMORVANE_BUILD_PYTHON=ON',
                    '-DPython3_EXECUTABLE=' + sys.executable, '-DMORVANE_PYTHON_INSTALL_DIR=site'], check=True)
    subprocess.run(['cmake', '--build', build, '-j', str(min(os.cpu_count() or 1, 4))], check=True)
    subprocess.run(['cmake', '--install', build, '--prefix', stage], check=True)
    return stage


def _pack(stage, wheel_directory):
    tree = os.path.join(stage, 'wheel')
    package = os.path.join(tree, NAME)
    shutil.copytree(os.path.join(stage, 'site', NAME), package)
    for lib in ('morvane', 'morvanecv', 'visionsub'):
        found = glob.glob(os.path.join(stage, 'lib*', '**', 'lib%s.so.1' % lib), recursive=True)
        shutil.copy(os.path.realpath(found[0]), os.path.join(package, 'lib%s.so.1' % lib))
    shutil.copytree(os.path.join(stage, 'share', 'morvane'), os.path.join(package, 'share', 'morvane'))
    info = os.path.join(tree, '%s-%s.dist-info' % (NAME, VERSION))
    os.makedirs(info)
    with open(os.path.join(info, 'METADATA'), 'w') as f:
        f.write('Metadata-Version: 2.1\nName: %s\nVersion: %s\nRequires-Dist: cffi\nRequires-Dist: numpy\n'
                'Provides-Extra: batch\nRequires-Dist: distributed; extra == "batch"\n' % (NAME, VERSION))
    with open(os.path.join(info, 'WHEEL'), 'w') as f:
        f.write('Wheel-Version: 1.0\nGenerator: cmake_wheel\nRoot-Is-Purelib: false\nTag: %s\n' % _tag())
    name = '%s-%s-%s.whl' % (NAME, VERSION, _tag())
    records = []
    with zipfile.ZipFile(os.path.join(wheel_directory, name), 'w', zipfile.ZIP_DEFLATED) as z:
        for root, _, files in sorted(os.walk(tree)):
            for file in sorted(files):
                path = os.path.join(root, file)
                arc = os.path.relpath(path, tree)
                data = open(path, 'rb').read()
                digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b'=').decode()
                records.append('%s,sha256=%s,%d' % (arc, digest, len(data)))
                z.write(path, arc)
        record = '%s-%s.dist-info/RECORD' % (NAME, VERSION)
        z.writestr(record, '\n'.join(records + [record + ',,']) + '\n')
    return name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    with tempfile.TemporaryDirectory(prefix='morvane-wheel-') as work:
        return _pack(_stage(work), wheel_directory)


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_sdist(sdist_directory, config_settings=None):
    raise NotImplementedError('the package is built from the project tree (its CMake build), not from an sdist')
