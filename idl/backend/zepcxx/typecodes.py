# The type codes of one IDL file: every named type in declaration order, then
# the anonymous sequence type codes that the file's Any operators carry.

from omniidl import idlast, idltype
from omniidl_be.cxx import config, id, types

from zepcxx import scope

# Element kinds whose typedef'd sequences get no Any operators.
_NO_ANY_ELEMENTS = (idltype.tk_octet, idltype.tk_string)


def has_any_operators(typedef):
    """A typedef'd sequence gets Any operators (on its anonymous type code)
    unless its elements are octets, 8-bit strings or plain Objects."""
    alias = types.Type(typedef.aliasType())
    if not alias.sequence():
        return False
    element = types.Type(alias.type().seqType()).deref().type()
    if element.kind() in _NO_ANY_ELEMENTS:
        return False
    if element.kind() == idltype.tk_objref and element.scopedName() == ["CORBA", "Object"]:
        return False
    return True


def anonymous_name(declarator):
    """The static holding the anonymous sequence type code of a typedef."""
    guard = id.Name(declarator.scopedName()).guard()
    return config.state['Private Prefix'] + "_anon_tc_" + guard


def function_name(basename):
    return basename + "_typeCodes"


def _walk(decls, named, anonymous):
    for decl in decls:
        if isinstance(decl, idlast.Module):
            _walk(decl.definitions(), named, anonymous)
        elif isinstance(decl, idlast.Interface):
            named.append(scope.cxx_name(decl, "_tc_"))
            _walk(decl.declarations(), named, anonymous)
        elif isinstance(decl, idlast.Typedef):
            for d in decl.declarators():
                named.append(scope.cxx_name(d, "_tc_"))
                if has_any_operators(decl):
                    anonymous.append(anonymous_name(d))
        elif isinstance(decl, (idlast.Struct, idlast.Union, idlast.Enum, idlast.Exception)):
            named.append(scope.cxx_name(decl, "_tc_"))


def table(tree):
    named, anonymous = [], []
    _walk([d for d in tree.declarations() if d.mainFile()], named, anonymous)
    return named + anonymous


_DEFINITION = """\

// The type codes of this file: named types in declaration order, then the
// anonymous sequences its Any operators carry.
std::vector< ::CORBA::TypeCode_ptr> @function@()
{
  return {
    @entries@
  };
}
"""

_DECLARATION = """\
// The type codes of @file@ (borrowed): named types in declaration order, then
// the anonymous sequences its Any operators carry.
std::vector< ::CORBA::TypeCode_ptr> @function@();
"""


def write_definition(stream, tree, basename):
    stream.out(_DEFINITION, function=function_name(basename),
               entries=",\n".join(table(tree)))


def declaration(basename, idl_file):
    return _DECLARATION.replace("@file@", idl_file).replace(
        "@function@", function_name(basename))
