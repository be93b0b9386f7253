"""Object search for Python: models trained from a rectangle, their hits as
dataclasses, model lists that keep their models alive, and the model files.

A SearchModel record is freed by MV_OSModelDelete when its object goes. A
ModelList holds the Python records of its models, so a model outlives every
list it is in; the list itself is freed by MV_OSModelListDelete without its
models, which go with their own records (a loaded list's models included)."""
import os
from dataclasses import dataclass

from ._core import call, ffi, lock
from ._core import _raw
from .functions import Record


@dataclass(frozen=True)
class SearchResult:
    """One hit of a model: the match position and its score."""
    x: float
    y: float
    score: float


@dataclass(frozen=True)
class ListResult:
    """One hit of a model list: position, score and the model's identifier."""
    x: float
    y: float
    score: float
    identifier: int


def _rect(roi):
    return tuple(roi) if roi is not None else (0, 0, 0, 0)


def os_model_train(image, roi=None, plane=-1, scale=5, minimum_scale_score=40):
    """Trains a model from the rectangle roi=(left, top, right, bottom) of one
    plane (-1: the best plane); scale is the coarsest decimation tried, kept
    if it scores minimum_scale_score. Returns the SearchModel record."""
    var = ffi.new('SearchModel **')
    model = Record('SearchModel', var)
    call('MV_OSModelTrain', image.handle, plane, var, *_rect(roi), scale, minimum_scale_score)
    return model


def _hits(results, count):
    x, y, score = ffi.new('double *'), ffi.new('double *'), ffi.new('double *')
    hits = []
    for k in range(1, count + 1):
        call('MV_OSGetResult', results, k, x, y, score)
        hits.append(SearchResult(x[0], y[0], score[0]))
    return hits


def os_model_use(image, model, minimum_score=50, roi=None):
    """Every hit of the model in the rectangle scoring at least minimum_score,
    as SearchResult records, best first as the library lists them."""
    x, y, score, count = ffi.new('double *'), ffi.new('double *'), ffi.new('double *'), ffi.new('int32_t *')
    var = ffi.new('SearchResults **')
    with Record('SearchResults', var):
        call('MV_OSModelUse', image.handle, model.handle, minimum_score, *_rect(roi), x, y, score, count, var)
        return _hits(var[0], count[0])


def os_model_load(file_name):
    """Reads a .mvmdl file into a new SearchModel record."""
    var = ffi.new('SearchModel **')
    model = Record('SearchModel', var)
    call('MV_OSModelLoad', var, os.fsencode(file_name))
    return model


def os_model_save(model, file_name):
    """Writes the model as a .mvmdl file."""
    call('MV_OSModelSave', model.handle, os.fsencode(file_name))


class ModelList(Record):
    """A list of search models with identifiers (MV_OSModelList...). The list
    keeps the records of its models; closing it frees the list, not them."""

    def __init__(self):
        super().__init__('ModelList', ffi.new('ModelList **'))
        self._models = []

    def add(self, model, identifier):
        """Appends the model with the identifier (which the model takes)."""
        self.handle  # refuses a closed list
        call('MV_OSModelListAddModel', self.var, model.handle, identifier)
        self._models.append(model)

    def count(self):
        n = ffi.new('int32_t *')
        call('MV_OSModelListCount', self.handle, n)
        return n[0]

    __len__ = count

    def model(self, index):
        """The index-th model (from 1), as the record the list keeps."""
        if not 1 <= index <= len(self._models):
            call('MV_OSModelListModel', self.handle, index, ffi.new('SearchModel **'))
        return self._models[index - 1]

    def use(self, image, minimum_score=50, roi=None, plane=-1):
        """Every model's hits in the rectangle, in reading order, as ListResult."""
        count, var = ffi.new('int32_t *'), ffi.new('SearchResults **')
        with Record('SearchResults', var):
            call('MV_OSModelListUse', image.handle, plane, self.handle, minimum_score, *_rect(roi), count, var)
            x, y, score, ident = ffi.new('double *'), ffi.new('double *'), ffi.new('double *'), ffi.new('int32_t *')
            hits = []
            for k in range(1, count[0] + 1):
                call('MV_OSModelListResult', var[0], k, x, y, score, ident)
                hits.append(ListResult(x[0], y[0], score[0], ident[0]))
            return hits

    def save(self, file_name):
        """Writes the list as a .mvml file."""
        call('MV_OSModelListSave', self.handle, os.fsencode(file_name))

    @classmethod
    def load(cls, file_name):
        """Reads a .mvml file; each of its models gets a record of its own."""
        self = cls()
        call('MV_OSModelListLoad', self.var, os.fsencode(file_name))
        for k in range(1, self.count() + 1):
            var = ffi.new('SearchModel **')
            call('MV_OSModelListModel', self.var[0], k, var)
            self._models.append(Record('SearchModel', var))
        return self

    def close(self):
        var, self.var = self.var, None
        if var is not None and var[0] != ffi.NULL:
            with lock:
                _raw.MV_OSModelListDelete(var, 0)
        self._models = []

    __del__ = close

    def __repr__(self):
        return '<morvane.ModelList%s>' % (' closed' if self.var is None else ' of %d' % len(self._models))


def os_model_list_load(file_name):
    """Reads a .mvml file into a new ModelList."""
    return ModelList.load(file_name)
