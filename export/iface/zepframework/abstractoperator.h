#ifndef ZEPFRAMEWORK_ABSTRACTOPERATOR_H
#define ZEPFRAMEWORK_ABSTRACTOPERATOR_H

// The parsed form of a selection-criteria text (see queryparser.h): an
// operator name and its argument texts. FunctionCall is a call of
// "propertyListContains"; RelationalOperator is the relation "=" with a left
// and a right operand. QueryEngine::execute turns either into one query term.
//
// Reference counted: held by CSmartRefCountPtr, created with one reference.
// A plain value otherwise; not to be changed from two threads at once. A
// ServerSpec caches the operator of its criteria and only reads it afterwards.
//
//   CSmartRefCountPtr<AbstractOperator> op(new RelationalOperator(u"="));
//   op->setArguments(u"SI_NAME", u"srv1");
//   op->toString();                        // "=(SI_NAME,srv1,)"

#include <cstddef>
#include <cstdint>

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class AbstractOperator : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<AbstractOperator>;
  using Arguments = Dunlib400::SIArray<Dunlib400::SWCharString>;

  enum Type : int { ABSTRACT = 0, FUNCTION_CALL = 1, RELATIONAL = 2 };

  explicit AbstractOperator(const Dunlib400::SWCharString& name);
  // `count` empty arguments.
  AbstractOperator(const Dunlib400::SWCharString& name, int32_t count);

  virtual int getType() const;
  virtual Dunlib400::SWCharString getName() const;
  virtual Arguments getArguments() const;
  // The name, "(", each argument followed by ",", then ")": "f(a,b,)".
  virtual Dunlib400::SWCharString toString() const;

  void setName(const Dunlib400::SWCharString& name);
  void clearArguments();
  // The argument list becomes exactly (first, second).
  void setArguments(const Dunlib400::SWCharString& first, const Dunlib400::SWCharString& second);

 protected:
  ~AbstractOperator() override = default;

  Dunlib400::SWCharString m_name;
  Arguments m_arguments;
};

// A function call; made without arguments, given them by setArguments.
class FunctionCall : public AbstractOperator {
 public:
  explicit FunctionCall(const Dunlib400::SWCharString& name);
  int getType() const override;

 protected:
  ~FunctionCall() override = default;
};

// A relation of two operands; made with two empty arguments. The operand
// accessors report an assertion (source "RelationalOperator") and do nothing
// (the getters return "") when the list has been cut shorter.
class RelationalOperator : public AbstractOperator {
 public:
  explicit RelationalOperator(const Dunlib400::SWCharString& name);
  int getType() const override;

  Dunlib400::SWCharString getLeft() const;
  void setLeft(const Dunlib400::SWCharString& left);
  Dunlib400::SWCharString getRight() const;
  void setRight(const Dunlib400::SWCharString& right);

 protected:
  ~RelationalOperator() override = default;

 private:
  // True when argument `index` (0 or 1) exists; else reports its assertion.
  bool hasArgument(size_t index) const;
};

}  // namespace Zeplibhelper400

#endif
