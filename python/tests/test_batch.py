"""morvane.batch on a LocalCluster of two single-threaded worker processes:
rows and folders equal morvane-run --batch, failures reported once per
picture, user functions, a worker killed mid-batch, the command line."""
import csv
import filecmp
import os
import shutil
import subprocess
import sys

import pytest

distributed = pytest.importorskip('distributed')
import cloudpickle  # noqa: E402
import dask  # noqa: E402

import morvane  # noqa: E402
from morvane import batch  # noqa: E402

# The tasks below are this file's functions, sent to the workers by value.
cloudpickle.register_pickle_by_value(sys.modules[__name__])

RUNNER = os.path.join(os.path.dirname(batch.data_folder()), '..', 'bin', 'morvane-run')


@pytest.fixture(scope='module')
def client():
    with dask.config.set({'distributed.scheduler.allowed-failures': 1}):
        cluster = batch.local_cluster(2)
        c = distributed.Client(cluster)
        yield c
        c.close()
        cluster.close()


@pytest.fixture(scope='module')
def folder(tmp_path_factory):
    here = os.environ.get('MORVANE_DATA_DIR', os.path.join(os.path.dirname(__file__), '..', '..', 'data'))
    d = tmp_path_factory.mktemp('pictures')
    for name in os.listdir(os.path.join(here, 'images')):
        if name.endswith('.bmp'):
            shutil.copy(os.path.join(here, 'images', name), d / name)
    (d / 'broken.bmp').write_bytes(b'BM\x00\x01 this is no picture')
    return d


def summary(path):
    with open(path, newline='', encoding='utf-8') as f:
        return [{k: v for k, v in row.items() if k != 'ms'} for row in csv.DictReader(f)]


@pytest.mark.parametrize('what,options,kwargs', [
    ('the sample sequence', [], {}),
    ('one step with a parameter', ['--step', 'Binarise', '--set', 'LowerThreshold=90'],
     {'step': 'Binarise', 'params': {'LowerThreshold': 90}}),
])
def test_rows_and_folders_equal_the_runner(what, options, kwargs, client, folder, tmp_path):
    ran = subprocess.run([RUNNER, '--quiet', '--batch', str(folder), '--output', str(tmp_path / 'runner')]
                         + options, capture_output=True, text=True)
    rows = batch.run(folder, client=client, output=tmp_path / 'dask', progress=False, **kwargs)
    assert rows.status == ran.returncode == 1, what  # the broken picture fails
    expected = summary(tmp_path / 'runner' / 'summary.csv')
    assert summary(tmp_path / 'dask' / 'summary.csv') == expected, what
    assert [{k: str(v) for k, v in r.items() if k != 'ms'} for r in rows] == expected
    broken = [r for r in rows if r['image'] == 'broken.bmp']
    assert [(r['step'], r['code']) for r in broken] == [('LoadSource1', 3)]
    for name in sorted(os.listdir(tmp_path / 'runner')):
        if name.endswith('.bmp'):
            left, right = tmp_path / 'runner' / name, tmp_path / 'dask' / name
            assert sorted(os.listdir(left)) == sorted(os.listdir(right)), name
            if (left / 'Dest.bmp').exists():
                assert filecmp.cmp(left / 'Dest.bmp', right / 'Dest.bmp', shallow=False), name
    assert list(rows.frame().columns) == list(batch.COLUMNS)


def test_usage_errors_are_refused_before_anything_runs(client, folder, tmp_path):
    with pytest.raises(batch.UsageError, match='no step'):
        batch.run(folder, step='NoSuchStep', client=client, output=tmp_path)
    with pytest.raises(batch.UsageError, match='does not convert'):
        batch.run(folder, step='Binarise', params={'LowerThreshold': 'x'}, client=client, output=tmp_path)
    assert batch.main(['--workers', '2', '--step', 'NoSuchStep', '--output', str(tmp_path), str(folder)]) == 2


def mean_grey(image):
    return {'mean': int(morvane.histogram_info_roi(image, left_tail_percentage=10,
                                                   right_tail_percentage=90)[2])}


def fails_on_colour(image):
    if image.planes == 3:
        raise RuntimeError('colour refused')
    return {}


def test_failing_user_function_gives_its_row(client, folder):
    rows = batch.run(folder, func=fails_on_colour, client=client, progress=False)
    coffee = [r for r in rows if r['image'] == 'coffee.bmp']
    assert [(r['step'], r['code'], r['message']) for r in coffee] == [
        ('Function', 3, 'RuntimeError: colour refused')]
    assert [r['code'] for r in rows if r['image'] == 'coins.bmp'] == [0]
    assert len(rows) == len(os.listdir(folder))


def test_user_function(client, folder, tmp_path):
    rows = batch.run(folder, func=mean_grey, client=client, output=tmp_path, progress=False)
    names = sorted(n for n in os.listdir(folder))
    assert [r['image'] for r in rows] == names
    by_name = {r['image']: r for r in rows}
    with morvane.Image.load(folder / 'coins.bmp') as coins:
        assert by_name['coins.bmp']['mean'] == mean_grey(coins)['mean']
    assert (by_name['broken.bmp']['step'], by_name['broken.bmp']['code']) == ('LoadSource1', 3)
    assert rows.status == 1
    assert (tmp_path / 'summary.csv').read_text().startswith('image,index,step,code,message,ms,results,mean')


def die_once(image, marker):
    if image.width == marker[1] and not os.path.exists(marker[0]):
        open(marker[0], 'w').close()
        os._exit(1)  # the worker process dies in the middle of the batch
    return {'width': image.width}


def always_die(image):
    if image.width == 384:
        os._exit(1)
    return {'width': image.width}


def test_killed_worker_retried_and_reported(client, folder, tmp_path):
    with morvane.Image.load(folder / 'coins.bmp') as coins:
        width = coins.width
    marker = (str(tmp_path / 'died'), width)
    rows = batch.run(sorted(folder.glob('*.bmp')), func=lambda im: die_once(im, marker), client=client,
                     progress=False)
    assert os.path.exists(marker[0])
    names = [r['image'] for r in rows]
    assert names == sorted(os.listdir(folder))
    assert [r for r in rows if r['image'] == 'coins.bmp'][0]['width'] == width
    client.wait_for_workers(2, timeout=30)
    rows = batch.run([folder / 'coins.bmp', folder / 'text.bmp'], func=always_die, client=client,
                     progress=False)
    assert [r['image'] for r in rows] == ['coins.bmp', 'text.bmp']
    assert (rows[0]['step'], rows[0]['code']) == ('Worker', 99) and 'KilledWorker' in rows[0]['message']
    assert rows[1]['code'] == 0
    client.wait_for_workers(2, timeout=30)


def test_workers_keep_the_allocator_tuning(client):
    # A fixed trim threshold makes every picture buffer a fresh mapping.
    assert set(client.run(lambda: os.environ.get('MALLOC_TRIM_THRESHOLD_')).values()) == {None}


def test_command_line_on_a_running_scheduler(client, folder, tmp_path):
    address = client.scheduler.address
    status = subprocess.run([sys.executable, '-m', 'morvane.batch', '--scheduler', address, '--sequence',
                             os.path.join(batch.data_folder(), 'MorvaneSequence.xml'),
                             '--output', str(tmp_path), str(folder)], capture_output=True, text=True)
    assert status.returncode == 1, status.stderr
    rows = summary(tmp_path / 'summary.csv')
    assert sorted({r['image'] for r in rows}) == sorted(os.listdir(folder))
