# omniidl back-end "zepcxx": the stock C++ back-end with the adjustments the
# wire protocol needs (templates.py), plus a header of the flat generated names
# (flatnames.py). Options are those of -bcxx.
#
#   omniidl -p idl/backend -bzepcxx -Wba -Wbh=.h -Wbs=SK.cpp -Wbd=DynSK.cpp zepi.idl
#
# writes zepi.h, zepiSK.cpp, zepiDynSK.cpp and zepinames.h. With
# -Wbproxies=<dir> it also writes the failover proxies of the file's
# interfaces into <dir> (proxies.py).

from omniidl_be import cxx
from omniidl_be.cxx import config

from zepcxx import flatnames, proxies, templates

cpp_args = cxx.cpp_args
usage_string = cxx.usage_string


def run(tree, args):
    proxy_dirs = [a.split("=", 1)[1] for a in args if a.startswith("proxies=")]
    args = [a for a in args if not a.startswith("proxies=")]
    templates.install()
    cxx.run(tree, args)
    flatnames.write(tree, config.state['Basename'], config.state['HH Suffix'])
    for out_dir in proxy_dirs:
        proxies.write(tree, config.state['Basename'], out_dir)
