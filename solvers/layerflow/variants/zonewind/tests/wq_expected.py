#!/usr/bin/env python3
"""Expected values of the water-quality reader tests of layerflow_zonewind,
computed apart from the solver: the single-precision constants widened with
numpy's float32, and the products the tests check.

Prints one "NAME VALUE" line per value, VALUE with 17 significant digits."""
import numpy as np


def widen(x):
    return float(np.float32(x))


PER_DAY = float(np.float32(1.0) / np.float32(86400.0))
MILLI = widen(0.001)

values = {
    "PER_DAY": PER_DAY,
    # Default vertical diffusion ratios: layerflow_zonewind, layerflow.
    "RATIO_V3": widen(1.0e-3),
    "RATIO_V4": widen(1.0e-4),
    # The bed factor 0.001 x PER_DAY, and a bed value of 1000 times it.
    "BED_FACTOR": MILLI * PER_DAY,
    "BED_1000": 1000.0 * (MILLI * PER_DAY),
    # layerflow's ratios from the organic-carbon keys 2, 3, 5 and 7
    # (TOCOP, TOCON, CODTOC, DOTOC): half products.
    "TOC_RATIO_1": 2.0 * (0.5 * 5.0),
    "TOC_RATIO_2": 0.5 * 5.0 * 3.0,
    "TOC_RATIO_3": 0.5 * 2.0 * 7.0,
    "TOC_RATIO_4": 0.5 * 3.0 * 7.0,
}
for name, v in values.items():
    print("%s %.17g" % (name, v))
