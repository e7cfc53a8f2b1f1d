# Where omniORB's stock C++ mapping differs from what the wire protocol needs,
# the stock templates and visitors are adjusted here, before generation:
#
# - enums get the fixed underlying type ::CORBA::ULong, and unmarshalling
#   keeps any value a peer sends (no MARSHAL), so an unknown enum value or
#   union discriminator is held without undefined behaviour;
# - a union starts with a defined discriminator, and assigning one releases
#   the target's member first, also when the source's discriminator has no
#   case;
# - an Any holding a typedef'd sequence carries the anonymous sequence type
#   code, not the typedef's; sequences of octet, string and Object get no Any
#   operators;
# - the stub class _objref_X also names the scope of interface X (nested
#   types, _narrow, _nil, _duplicate), so that one class is both;
# - each DynSK file ends with the list of its type codes.

from omniidl_be.cxx import config, id, iface, types
from omniidl_be.cxx import dynskel
from omniidl_be.cxx.dynskel import main as dynskel_main
from omniidl_be.cxx.dynskel import template as dynskel_template
from omniidl_be.cxx.dynskel import typecode as dynskel_typecode
from omniidl_be.cxx.header import opers as header_opers
from omniidl_be.cxx.header import template as header_template

from zepcxx import scope, typecodes

_ENUM = """\
enum @name@ : ::CORBA::ULong { @memberlist@ };
typedef @name@& @name@_out;
"""

# A value outside the enumerators is kept as sent.
_ENUM_OPERATORS = """\
inline void operator >>=(@name@ _e, cdrStream& s) {
  ::operator>>=((::CORBA::ULong)_e, s);
}

inline void operator <<= (@name@& _e, cdrStream& s) {
  ::CORBA::ULong @private_prefix@_e;
  ::operator<<=(@private_prefix@_e,s);
  _e = (@name@) @private_prefix@_e;
}
"""

_UNION_ASSIGN_STOCK = """\
    if (&_value != this) {
      if (_value._pd__initialised) {"""

_UNION_ASSIGN = """\
    if (&_value != this) {
      _release_member();
      if (_value._pd__initialised) {"""

_UNION_INIT_STOCK = ": _pd__initialised(0) {"
_UNION_INIT = ": _pd__d(), _pd__default(0), _pd__initialised(0) {"

_SEQUENCE_TC_STOCK = "_a.PR_insert(@private_prefix@_tc_@guard_name@,"
_SEQUENCE_TC = "_a.PR_insert(@anonymous_tc@,"

_OBJREF_SCOPE = """
  // The scope of interface @name@, reachable through its stub class.
  typedef @name@_ptr _ptr_type;
  typedef @name@_var _var_type;
  static _ptr_type _duplicate(_ptr_type p) { return @name@::_duplicate(p); }
  static _ptr_type _narrow(::CORBA::Object_ptr o) { return @name@::_narrow(o); }
  static _ptr_type _unchecked_narrow(::CORBA::Object_ptr o) { return @name@::_unchecked_narrow(o); }
  static _ptr_type _nil() { return @name@::_nil(); }
@nested@"""


def _nested_lines(interface):
    """Aliases in the stub class for the types declared inside the interface."""
    lines = []
    owner = scope.cxx_name(interface)
    for decl in interface.declarations():
        for named, suffixes in scope.type_aliases(decl):
            simple = named.identifier()
            for suffix in [""] + suffixes:
                lines.append("  typedef %s::%s%s %s%s;" % (owner, simple, suffix, simple, suffix))
        if hasattr(decl, "enumerators"):
            enum = scope.cxx_name(decl)
            for e in decl.enumerators():
                lines.append("  static constexpr %s %s = %s::%s;"
                             % (enum, e.identifier(), owner, e.identifier()))
    return "\n".join(lines)


def _install_objref_scope():
    stock_hh = iface._objref_I.hh

    def hh(self, stream):
        node = self.interface()._node
        extra = _OBJREF_SCOPE.replace("@name@", self.interface().name().simple())
        extra = extra.replace("@nested@", _nested_lines(node))

        class Injecting:
            def out(self, text, ldict={}, **kw):
                if text is header_template.interface_objref:
                    kw["operations"] = kw["operations"] + extra
                stream.out(text, ldict, **kw)

        stock_hh(self, Injecting())

    iface._objref_I.hh = hh


def _install_sequence_any():
    stock_header_typedef = header_opers.visitTypedef
    stock_dynskel_typedef = dynskel_main.visitTypedef
    sequence = dynskel_template.sequence.replace(_SEQUENCE_TC_STOCK, _SEQUENCE_TC)
    assert sequence != dynskel_template.sequence

    def plain_sequence(node):
        return types.Type(node.aliasType()).sequence() and \
            not any(d.sizes() for d in node.declarators())

    def header_typedef(node):
        if plain_sequence(node) and not typecodes.has_any_operators(node):
            return
        stock_header_typedef(node)

    def dynskel_typedef(node):
        if not plain_sequence(node):
            stock_dynskel_typedef(node)
            return
        if not typecodes.has_any_operators(node):
            return
        anonymous = dynskel_typecode.mkTypeCode(types.Type(node.aliasType()))
        for d in node.declarators():
            name = typecodes.anonymous_name(d)
            dynskel_main.stream.out("static CORBA::TypeCode_ptr @name@ = @tc@;\n",
                                    name=name, tc=anonymous)
            dynskel_main.stream.out(sequence,
                                    guard_name=id.Name(d.scopedName()).guard(),
                                    fqname=scope.cxx_name(d),
                                    private_prefix=config.state['Private Prefix'],
                                    anonymous_tc=name)

    header_opers.visitTypedef = header_typedef
    dynskel_main.visitTypedef = dynskel_typedef


def _install_typecode_table():
    stock_generate = dynskel.generate

    def generate(stream, tree):
        stock_generate(stream, tree)
        typecodes.write_definition(stream, tree, config.state['Basename'])

    dynskel.generate = generate
    dynskel_template.header = dynskel_template.header + "\n#include <vector>\n"


def install():
    header_template.enum = _ENUM
    header_template.enum_operators = _ENUM_OPERATORS
    assert _UNION_ASSIGN_STOCK in header_template.union
    assert header_template.union.count(_UNION_INIT_STOCK) == 2
    header_template.union = header_template.union.replace(
        _UNION_ASSIGN_STOCK, _UNION_ASSIGN).replace(_UNION_INIT_STOCK, _UNION_INIT)
    _install_objref_scope()
    _install_sequence_any()
    _install_typecode_table()
