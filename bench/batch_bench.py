#!/usr/bin/python3
"""Throughput of batch inspection: morvane-run --batch in one process against
morvane.batch on LocalClusters of 1, 2, 4, 8 and all cores, over a generated
folder of 1024 x 768 pictures (half mono, half colour) and one sequence.

    PYTHONPATH=build/release/python bench/batch_bench.py [--images 400] [--workers 1,2,4,8,15] [--work /dev/shm]

Prints a Markdown table: images per second, speed-up over one worker,
scaling efficiency (speed-up / workers) and, at one worker, the Dask cost per
picture as a share of the runner's own time per picture. Cluster start-up is
not timed; each count runs once after a warm-up over a few pictures."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

import morvane
from morvane import batch


def make_pictures(folder, count, seed=7):
    """count BMP pictures of 1024 x 768: smooth gradients with noise and discs, so
    that the sequence's filters and histogram see real structure."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:768, 0:1024]
    for k in range(count):
        base = (x * (k % 7 + 1) // 8 + y // 4 + rng.integers(0, 40, (768, 1024))) % 256
        cx, cy = rng.integers(100, 924), rng.integers(100, 668)
        base[(x - cx) ** 2 + (y - cy) ** 2 < 80 ** 2] = 250
        mono = base.astype(np.uint8)
        a = mono if k % 2 == 0 else np.dstack([mono, mono[::-1], 255 - mono])
        morvane.Image.from_array(np.ascontiguousarray(a)).save(os.path.join(folder, 'p%04d.bmp' % k))


def runner_time(folder, sequence, output):
    runner = os.path.join(batch.data_folder(), '..', '..', 'bin', 'morvane-run')
    start = time.perf_counter()
    subprocess.run([runner, '--quiet', '--batch', folder, '--sequence', sequence, '--output', output],
                   check=False, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def dask_time(folder, sequence, output, workers):
    from distributed import Client
    pictures = batch.list_pictures(folder)
    with batch.local_cluster(workers) as cluster, Client(cluster) as client:
        client.wait_for_workers(workers)
        batch.run(pictures[:2 * workers], sequence=sequence, client=client, output=output, progress=False)
        start = time.perf_counter()
        rows = batch.run(pictures, sequence=sequence, client=client, output=output, progress=False)
        elapsed = time.perf_counter() - start
    assert len({r['image'] for r in rows}) == len(pictures)
    return elapsed


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    p.add_argument('--images', type=int, default=400)
    cores = os.cpu_count() or 1
    p.add_argument('--workers', default=','.join(str(n) for n in sorted({1, 2, 4, 8, cores}) if n <= cores))
    p.add_argument('--sequence', default=None, help='sequence file (default: the sample sequence)')
    p.add_argument('--work', default=None, help='folder for the pictures and outputs (a tmpfs leaves the disk out)')
    a = p.parse_args()
    sequence = a.sequence or os.path.join(batch.data_folder(), 'MorvaneSequence.xml')
    work = tempfile.mkdtemp(prefix='morvane-batch-bench-', dir=a.work)
    try:
        folder = os.path.join(work, 'pictures')
        os.mkdir(folder)
        make_pictures(folder, a.images)
        one = runner_time(folder, sequence, os.path.join(work, 'runner'))
        print('| run | images/s | speed-up | efficiency | Dask cost per picture |')
        print('|---|---:|---:|---:|---:|')
        print('| morvane-run, one process | %.1f | | | |' % (a.images / one))
        base = None
        for n in (int(w) for w in a.workers.split(',')):
            t = dask_time(folder, sequence, os.path.join(work, 'dask'), n)
            shutil.rmtree(os.path.join(work, 'dask'))
            if n == 1:
                base = t
            speed = '%.2f | %.2f' % (base / t, base / t / n) if base else ' | '
            cost = '%.1f %% of the runner\'s time' % (100.0 * (t - one) / one) if n == 1 else ''
            print('| morvane.batch, %d worker%s | %.1f | %s | %s |'
                  % (n, '' if n == 1 else 's', a.images / t, speed, cost))
            sys.stdout.flush()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
