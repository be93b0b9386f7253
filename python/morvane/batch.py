"""morvane.batch: inspect many pictures on a Dask distributed cluster.

Each picture is one task, run in a worker process: either morvane-run's
executor (a sequence, or one catalogue step with its parameters) or a user's
function of a morvane.Image returning a dict. The rows are morvane-run's
summary.csv rows (image, index, step, code, message, ms, results), one per
step, written in picture order to OUTPUT/summary.csv beside one folder per
picture (MorvaneResults.xml, Dest.bmp), exactly the layout of
`morvane-run --batch`. A picture that fails gives its error row; a task whose
worker died too often gives a row saying so; every picture has its rows.

The library is per process: use workers with one thread each
(`dask worker --nthreads 1`); threads of one worker would only take turns at
the package's lock.

Command line:
  python3 -m morvane.batch (--scheduler tcp://HOST:8786 | --workers N)
      (--sequence FILE | --step NAME [--set P=V]...) --output DIR FOLDER
"""
import argparse
import csv
import io
import os
import sys
import tempfile

COLUMNS = ('image', 'index', 'step', 'code', 'message', 'ms', 'results')
PICTURES = ('.bmp', '.jpg', '.jpeg', '.png')
#: The exit status of morvane-run: all steps succeeded, a step or picture failed, usage error.
EXIT_OK, EXIT_FAILED, EXIT_USAGE = 0, 1, 2


class UsageError(ValueError):
    """Arguments that morvane-run would refuse before running anything."""


class Rows(list):
    """The rows as dicts; frame() gives them as a pandas DataFrame."""
    status = EXIT_OK

    def frame(self):
        import pandas
        return pandas.DataFrame(list(self))


# -- the executor, in this process ---------------------------------------------
_runner = None


_tuned = False


def _tune_allocator():
    """In a worker whose nanny fixed MALLOC_TRIM_THRESHOLD_ (Dask's default for
    `dask worker`), gives glibc thresholds that keep picture-sized buffers in
    the heap, once per process; see local_cluster."""
    global _tuned
    if _tuned or 'MALLOC_TRIM_THRESHOLD_' not in os.environ or not sys.platform.startswith('linux'):
        return
    _tuned = True
    import ctypes
    libc = ctypes.CDLL(None)
    m_trim_threshold, m_top_pad, m_mmap_threshold = -1, -2, -3
    for option, value in ((m_trim_threshold, 1 << 30), (m_top_pad, 64 << 20), (m_mmap_threshold, 64 << 20)):
        libc.mallopt(option, value)


def _runner_library():
    global _runner
    _tune_allocator()
    if _runner is None:
        from ._core import ffi as _  # the library's binding is loaded first  # noqa: F401
        import cffi
        ffi = cffi.FFI()
        ffi.cdef('int32_t MVR_Run(int32_t argc, char **argv);'
                 'int32_t MVR_Check(int32_t argc, char **argv, char *message, int32_t size);')
        path = os.path.join(os.path.dirname(__file__), '_runner.so')
        _runner = (ffi, ffi.dlopen(path))
    return _runner


def data_folder():
    """The demo's data folder (catalogue, sample sequence, fonts) beside the package."""
    here = os.path.dirname(os.path.abspath(__file__))
    # The build tree, an installed prefix, a wheel.
    for up in ('../../share/morvane', '../../../../share/morvane', 'share/morvane'):
        folder = os.path.normpath(os.path.join(here, up))
        if os.path.isfile(os.path.join(folder, 'Morvane.xml')):
            return folder
    raise FileNotFoundError('no share/morvane folder beside ' + here)


def _argv(ffi, args):
    keep = [ffi.new('char[]', os.fsencode(a)) for a in ['morvane-run'] + list(args)]
    return keep, ffi.new('char *[]', keep + [ffi.NULL])


def _options(sequence, step, params, data):
    args = ['--quiet', '--data', data or data_folder()]
    if sequence is not None:
        args += ['--sequence', os.fspath(sequence)]
    if step is not None:
        args += ['--step', step]
        for name, value in (params or {}).items():
            args += ['--set', '%s=%s' % (name, value)]
    return args


def check_options(sequence=None, step=None, params=None, data=None, pictures=(), output='.'):
    """Raises UsageError when morvane-run would refuse these options."""
    from ._core import lock
    ffi, lib = _runner_library()
    args = _options(sequence, step, params, data) + ['--output', os.fspath(output)] + list(pictures)[:1]
    keep, argv = _argv(ffi, args)
    message = ffi.new('char[]', 1024)
    with lock:
        status = lib.MVR_Check(len(keep), argv, message, 1024)
    if status != 0:
        raise UsageError(ffi.string(message).decode(errors='replace'))


def _read_summary(path):
    with open(path, newline='', encoding='utf-8') as f:
        rows = list(csv.DictReader(f))
    for r in rows:
        r['index'], r['code'], r['ms'] = int(r['index']), int(r['code']), float(r['ms'])
    return rows


def run_picture(picture, output, options):
    """One picture through morvane-run's executor into OUTPUT/<name>/; returns
    (exit status, rows). Runs in a worker process."""
    from ._core import lock
    ffi, lib = _runner_library()
    name = os.path.basename(picture)
    folder = os.path.join(output, name)
    keep, argv = _argv(ffi, list(options) + ['--output', folder, picture])
    with lock:
        status = lib.MVR_Run(len(keep), argv)
    summary = os.path.join(folder, 'summary.csv')
    rows = _read_summary(summary) if os.path.exists(summary) else []
    if os.path.exists(summary):
        os.remove(summary)  # the batch writes one summary for all pictures
    if not rows:
        rows = [error_row(name, 'Run', 99, 'morvane-run ended with status %d and no rows' % status)]
    return status, rows


def run_function(picture, user):
    """One picture loaded as a morvane.Image and handed to func; its dict is
    the row (after image, code and message). Runs in a worker process."""
    from . import Error, Image
    _tune_allocator()
    name = os.path.basename(picture)
    try:
        with Image.load(picture) as image:
            result = user(image)
    except Error as e:
        return EXIT_FAILED, [error_row(name, 'LoadSource1' if e.function == 'MV_LoadImage' else 'Function',
                                       e.code, str(e))]
    except Exception as e:  # the user's function failed: its row says how
        return EXIT_FAILED, [error_row(name, 'Function', 3, '%s: %s' % (type(e).__name__, e))]
    row = {'image': name, 'code': 0, 'message': 'OK'}
    row.update(result or {})
    return EXIT_OK, [row]


def error_row(name, step, code, message):
    return {'image': name, 'index': 0, 'step': step, 'code': code, 'message': message, 'ms': 0.0,
            'results': ''}


def list_pictures(paths_or_folder):
    """The pictures of a folder sorted by name (as morvane-run --batch), or the given paths."""
    if isinstance(paths_or_folder, (str, os.PathLike)):
        folder = os.fspath(paths_or_folder)
        if not os.path.isdir(folder):
            raise UsageError(folder + ' is not a folder')
        names = sorted(n for n in os.listdir(folder)
                       if n.lower().endswith(PICTURES) and os.path.isfile(os.path.join(folder, n)))
        if not names:
            raise UsageError('no pictures in ' + folder)
        return [os.path.abspath(os.path.join(folder, n)) for n in names]
    return [os.path.abspath(os.fspath(p)) for p in paths_or_folder]


def format_csv(rows):
    """The rows as morvane-run writes summary.csv (CRLF lines, quotes only where needed)."""
    columns = list(COLUMNS)
    for r in rows:
        columns += [k for k in r if k not in columns]
    text = io.StringIO()
    w = csv.writer(text, lineterminator='\r\n')
    w.writerow(columns)
    for r in rows:
        w.writerow(['%.4f' % r[c] if c == 'ms' and isinstance(r.get(c), float) else r.get(c, '')
                    for c in columns])
    return text.getvalue()


def _write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=folder, prefix='.summary.', suffix='.tmp')
    try:
        with os.fdopen(fd, 'w', newline='', encoding='utf-8') as f:
            f.write(text)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


def local_cluster(workers):
    """A LocalCluster of single-threaded worker processes for the library.
    Dask's nannies set MALLOC_TRIM_THRESHOLD_ in their workers by default,
    which fixes glibc's mmap threshold, so that every picture-sized buffer is
    mapped and unmapped afresh: the library then runs several times slower.
    These workers keep glibc's own tuning; workers of other clusters are
    retuned at their first task (_tune_allocator)."""
    import dask
    from distributed import LocalCluster
    environ = dict(dask.config.get('distributed.nanny.pre-spawn-environ', {}))
    environ.pop('MALLOC_TRIM_THRESHOLD_', None)
    with dask.config.set({'distributed.nanny.pre-spawn-environ': environ}):
        return LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None)


def run(paths_or_folder, sequence=None, step=None, params=None, func=None, client=None, output=None,
        data=None, progress=None):
    """Runs a sequence, one step (with params) or func over the pictures on a
    Dask cluster and returns the rows (Rows; .status is morvane-run's exit
    status for them). client=None starts a LocalCluster with one single-threaded
    worker process per core. With output, rows go to OUTPUT/summary.csv."""
    from distributed import Client, as_completed
    if sum(x is not None for x in (sequence, step, func)) > 1:
        raise UsageError('give one of sequence, step and func')
    if params and step is None:
        raise UsageError('params need a step')
    pictures = list_pictures(paths_or_folder)
    if func is None:
        if output is None:
            raise UsageError('the executor needs an output folder')
        output = os.path.abspath(os.fspath(output))
        options = _options(sequence, step, params, data)
        check_options(sequence, step, params, data, pictures, output)
    elif output is not None:
        output = os.path.abspath(os.fspath(output))
        os.makedirs(output, exist_ok=True)
    own = client is None
    if own:
        cluster = local_cluster(os.cpu_count() or 1)
        client = Client(cluster)
    try:
        if func is None:
            futures = client.map(run_picture, pictures, output=output, options=options, pure=False)
        else:
            futures = client.map(run_function, pictures, user=func, pure=False)
        if progress if progress is not None else sys.stderr.isatty():
            from distributed import progress as bar
            bar(futures)
        place = {f.key: k for k, f in enumerate(futures)}
        outcome = [None] * len(pictures)
        for f in as_completed(futures):
            k = place[f.key]
            if f.status == 'finished':
                outcome[k] = f.result()
            else:
                e = f.exception() if f.status == 'error' else None
                why = '%s: %s' % (type(e).__name__, e) if e is not None else f.status
                name = os.path.basename(pictures[k])
                outcome[k] = (EXIT_FAILED, [error_row(name, 'Worker', 99, 'task failed: ' + why)])
    finally:
        if own:
            client.close()
            cluster.close()
    rows = Rows(r for _, part in outcome for r in part)
    rows.status = max((s for s, _ in outcome), default=EXIT_OK)
    if output is not None:
        _write_atomically(os.path.join(output, 'summary.csv'), format_csv(rows))
    return rows


def main(argv=None):
    p = argparse.ArgumentParser(prog='python3 -m morvane.batch', description=__doc__.split('\n\n')[0])
    where = p.add_mutually_exclusive_group(required=True)
    where.add_argument('--scheduler', help='address of a running Dask scheduler, e.g. tcp://HOST:8786')
    where.add_argument('--workers', type=int, help='start a local cluster of N single-threaded workers')
    what = p.add_mutually_exclusive_group(required=True)
    what.add_argument('--sequence', help='run this sequence file on every picture')
    what.add_argument('--step', help='run this catalogue step on every picture')
    p.add_argument('--set', action='append', default=[], metavar='P=V', help='a parameter of the step')
    p.add_argument('--data', help="the demo's data folder (default: the installed one)")
    p.add_argument('--output', required=True, help='folder for summary.csv and one folder per picture')
    p.add_argument('folder', help='the folder of pictures')
    try:
        a = p.parse_args(argv)
    except SystemExit as e:
        return EXIT_USAGE if e.code else EXIT_OK
    params = {}
    for s in a.set:
        name, eq, value = s.partition('=')
        if not eq or not name:
            print('morvane.batch: --set wants P=V, not "%s"' % s, file=sys.stderr)
            return EXIT_USAGE
        params[name] = value
    if params and a.step is None:
        print('morvane.batch: --set needs --step', file=sys.stderr)
        return EXIT_USAGE
    from distributed import Client
    try:
        pictures = list_pictures(a.folder)
        check_options(a.sequence, a.step, params, a.data, pictures, a.output)
    except UsageError as e:
        print('morvane.batch: %s' % e, file=sys.stderr)
        return EXIT_USAGE
    if a.scheduler:
        client, cluster = Client(a.scheduler), None
    else:
        if a.workers < 1:
            print('morvane.batch: --workers wants at least 1', file=sys.stderr)
            return EXIT_USAGE
        cluster = local_cluster(a.workers)
        client = Client(cluster)
    try:
        rows = run(pictures, sequence=a.sequence, step=a.step, params=params or None, client=client,
                   output=a.output, data=a.data)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return rows.status


if __name__ == '__main__':
    # The tasks must name this module's functions, not copies from __main__.
    from morvane.batch import main as _main
    sys.exit(_main())
