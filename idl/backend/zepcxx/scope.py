# What a C++ name brings along: the holder types omniORB generates beside a
# type, the enumerators of an enum, and how the IDL spells a name.

from omniidl import idlast, idltype
from omniidl_be.cxx import id, types


def cxx_name(decl, prefix=""):
    """The fully qualified C++ name omniORB gives decl."""
    name = id.Name(decl.scopedName())
    if prefix:
        name = name.prefix(prefix)
    return "::" + name.fullyQualify()


def idl_path(decl):
    """The scoped name as the IDL spells it. omniidl drops the escaping
    underscore of an identifier (_ObjectID_Ex); the repository id keeps it."""
    scoped = decl.scopedName()
    repo_id = decl.repoId()
    if repo_id.startswith("IDL:"):
        path = repo_id[4:].rsplit(":", 1)[0].split("/")
        if len(path) >= len(scoped):
            return path[-len(scoped):]
    return scoped


def holder_suffixes(idl_type):
    """The _var/_out/_ptr companions omniORB defines for a type."""
    kind = types.Type(idl_type).deref().type().kind()
    if kind == idltype.tk_objref:
        return ["_ptr", "_var", "_out"]
    if kind in (idltype.tk_struct, idltype.tk_union, idltype.tk_sequence,
                idltype.tk_any, idltype.tk_string, idltype.tk_wstring):
        return ["_var", "_out"]
    return ["_out"]


def type_aliases(decl):
    """(declaration, suffixes) for each type that decl declares: the type and its
    holders. Interfaces are handled by the caller (stub class and skeleton)."""
    if isinstance(decl, idlast.Typedef):
        return [(d, holder_suffixes(decl.aliasType())) for d in decl.declarators()]
    if isinstance(decl, (idlast.Struct, idlast.Union)):
        return [(decl, ["_var", "_out"])]
    if isinstance(decl, idlast.Enum):
        return [(decl, ["_out"])]
    if isinstance(decl, idlast.Exception):
        return [(decl, [])]
    return []
