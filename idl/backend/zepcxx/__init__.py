# omniidl back-end "zepcxx": the stock C++ back-end with the adjustments the
# wire protocol needs (templates.py), plus a header of the flat generated names
# (flatnames.py). Options are those of -bcxx.
#
#   omniidl -p idl/backend -bzepcxx -Wba -Wbh=.h -Wbs=SK.cpp -Wbd=DynSK.cpp zepi.idl
#
# writes zepi.h, zepiSK.cpp, zepiDynSK.cpp and zepinames.h.

from omniidl_be import cxx
from omniidl_be.cxx import config

from zepcxx import flatnames, templates

cpp_args = cxx.cpp_args
usage_string = cxx.usage_string


def run(tree, args):
    templates.install()
    cxx.run(tree, args)
    flatnames.write(tree, config.state['Basename'], config.state['HH Suffix'])
