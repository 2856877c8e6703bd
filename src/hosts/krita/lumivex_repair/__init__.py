"""Repair in Lumivex: hands the active layer to Lumivex and takes the repaired pixels back."""

# Krita loads the package; the tests import its Krita-free modules (exchange, repair) without it.
try:
    from krita import Krita
except ImportError:
    Krita = None

if Krita is not None:
    from .extension import LumivexRepairExtension

    Krita.instance().addExtension(LumivexRepairExtension(Krita.instance()))
