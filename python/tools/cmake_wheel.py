"""A build backend (PEP 517) for pyproject.toml: configures, builds and
installs the project with CMake into a staging folder, then packs the morvane
package with the shared libraries it needs and morvane-run's data into a
wheel. The package finds the libraries beside itself ($ORIGIN) and the data
in its share/ folder."""
import base64
import glob
import hashlib
import io
import os
import shutil
import subprocess
import sys
import sysconfig
import tarfile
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


def _metadata():
    return ('Metadata-Version: 2.1\nName: %s\nVersion: %s\nRequires-Dist: cffi\nRequires-Dist: numpy\n'
            'Provides-Extra: batch\nRequires-Dist: distributed; extra == "batch"\n' % (NAME, VERSION))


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
        f.write(_metadata())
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


# What the CMake build of the package reads, relative to the project: the
# tests, benchmarks and examples are off in a package build, and the fuzz
# folder only needs its list file and sources, not the corpora.
SDIST_ENTRIES = ('CMakeLists.txt', 'CMakePresets.json', 'README.md', 'cmake', 'lib', 'cvadapter', 'demo',
                 'data', 'python', 'fuzz', 'scripts/install-deps.sh')
SDIST_SKIPPED = ('__pycache__', 'corpus', 'build', '.git')


def _sdist_files():
    for entry in SDIST_ENTRIES:
        path = os.path.join(PROJECT, entry)
        if os.path.isfile(path):
            yield entry
            continue
        for root, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if d not in SDIST_SKIPPED)
            for file in sorted(files):
                if not file.endswith('.pyc'):
                    yield os.path.relpath(os.path.join(root, file), PROJECT)


def _sdist_member(name, data, mode=0o644):
    info = tarfile.TarInfo(name)
    info.size, info.mode, info.mtime = len(data), mode, 0
    return info, io.BytesIO(data)


def build_sdist(sdist_directory, config_settings=None):
    """A source archive of the project files the build needs, with PKG-INFO and
    a pyproject.toml at its top whose backend is this one in python/tools."""
    base = '%s-%s' % (NAME, VERSION)
    with open(os.path.join(PROJECT, 'python', 'pyproject.toml')) as f:
        pyproject = f.read().replace('backend-path = ["tools"]', 'backend-path = ["python/tools"]')
    name = base + '.tar.gz'
    with tarfile.open(os.path.join(sdist_directory, name), 'w:gz', format=tarfile.PAX_FORMAT) as tar:
        for top, text in (('PKG-INFO', _metadata()), ('pyproject.toml', pyproject)):
            tar.addfile(*_sdist_member(base + '/' + top, text.encode()))
        for file in _sdist_files():
            path = os.path.join(PROJECT, file)
            mode = 0o755 if os.access(path, os.X_OK) else 0o644
            with open(path, 'rb') as f:
                tar.addfile(*_sdist_member(base + '/' + file, f.read(), mode))
    return name


def get_requires_for_build_sdist(config_settings=None):
    return []
