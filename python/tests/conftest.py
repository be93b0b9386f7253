"""Shared fixtures: the bundled pictures and seeded random images."""
import os

import numpy as np
import pytest

DATA = os.environ.get('MORVANE_DATA_DIR', os.path.join(os.path.dirname(__file__), '..', '..', 'data'))


@pytest.fixture
def pictures():
    return os.path.join(DATA, 'images')


@pytest.fixture
def rng():
    return np.random.default_rng(20)
