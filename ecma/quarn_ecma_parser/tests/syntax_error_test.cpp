// The error catalogue: every kind's message, the debug notation, equality and
// copying, and the recording rules (ignore, strict and module deferral).

#include <gtest/gtest.h>

#include <set>

#include "lex_dump.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/parser/error_diagnostic.h"

namespace quarn::ecma {
namespace {

using K = SyntaxErrorKind;

// Pairs a fully built error with the exact text its msg() must give. The error is held whole, not
// just as an enumerator, because some messages depend on data such as a radix, a character or an
// atom.
struct MsgCase {
  // Holds a SyntaxError in spite of the field's name. The enumerator inside it is reached as
  // c.kind.kind, which is what the loop below prints and collects.
  SyntaxError kind;
  const char* message;
};

// Checks two things with one table: that msg() gives the listed text for a row, and that the rows
// together cover the whole enumeration. Whoever adds a kind has to add a row here too, or the
// count at the end no longer matches.
TEST(SyntaxErrorTest, EveryKindHasItsMessage) {
  // expected_token takes the token by address, so the token needs a lifetime at least as long as
  // the row built from it. A static object meets that without further care.
  static const Token semi(TokenType::Semi);
  // Row order carries no meaning, since coverage is checked through a set. Kinds with a constant
  // message are built from the enumerator alone, while those with data go through a factory. A
  // kind may have several rows when its data picks the wording, as expected_digit does for radix
  // 2, 8, 10 and 16. The last row nests two labelled errors around Eof and expects "Unexpected
  // eof", so a label wrapper adds nothing to the message and passes on that of the innermost
  // error.
  const MsgCase cases[] = {
      {SyntaxError(K::Eof), "Unexpected eof"},
      {SyntaxError(K::DeclNotAllowed), "Declaration is not allowed"},
      {SyntaxError(K::UsingDeclNotAllowed), "Using declaration is not allowed"},
      {SyntaxError(K::UsingDeclNotAllowedForForInLoop),
       "Using declaration is not allowed in for-in loop"},
      {SyntaxError(K::UsingDeclNotEnabled),
       "Using declaration is not enabled. Set jsc.parser.explicitResourceManagement to true"},
      {SyntaxError(K::InvalidNameInUsingDecl), "Using declaration only allows identifiers"},
      {SyntaxError(K::InitRequiredForUsingDecl), "Using declaration requires initializer"},
      {SyntaxError(K::PrivateNameInInterface), "private names are not allowed in interface"},
      {SyntaxError(K::InvalidSuperCall), "Invalid `super()`"},
      {SyntaxError(K::InvalidSuper), "Invalid access to super"},
      {SyntaxError(K::InvalidSuperPrivateName), "Index super with private name is not allowed"},
      {SyntaxError(K::InvalidNewTarget),
       "'new.target' is only allowed in the body of a function declaration, function expression, "
       "or class."},
      {SyntaxError(K::InvalidImport), "Import is not allowed here"},
      {SyntaxError(K::ArrowNotAllowed), "An arrow function is not allowed here"},
      {SyntaxError(K::ExportNotAllowed), "`export` is not allowed here"},
      {SyntaxError(K::GetterSetterCannotBeReadonly), "A getter or a setter cannot be readonly"},
      {SyntaxError(K::GetterSetterCannotBeOptional), "A getter or a setter cannot be optional"},
      {SyntaxError(K::GetterParam), "A `get` accessor cannot have parameters"},
      {SyntaxError(K::SetterParam), "A `set` accessor must have exactly one parameter"},
      {SyntaxError(K::TopLevelAwaitInScript), "top level await is only allowed in module"},
      {SyntaxError(K::LegacyDecimal), "Legacy decimal escape is not permitted in strict mode"},
      {SyntaxError(K::LegacyOctal), "Legacy octal escape is not permitted in strict mode"},
      {SyntaxError(K::InvalidIdentChar), "Invalid character in identifier"},
      {SyntaxError(K::SetterParamRequired), "Setter should have exactly one parameter"},
      {SyntaxError(K::RestPatInSetter), "Rest pattern is not allowed in setter"},
      {SyntaxError(K::UnterminatedBlockComment), "Unterminated block comment"},
      {SyntaxError(K::UnterminatedStrLit), "Unterminated string constant"},
      {SyntaxError(K::ExpectedUnicodeEscape), "Expected unicode escape"},
      {SyntaxError(K::UnterminatedRegExp), "Unterminated regexp literal"},
      {SyntaxError(K::UnterminatedTpl), "Unterminated template"},
      {SyntaxError(K::IdentAfterNum), "Identifier cannot follow number"},
      {SyntaxError(K::InvalidStrEscape), "Invalid string escape"},
      {SyntaxError(K::InvalidUnicodeEscape), "Invalid unicode escape"},
      {SyntaxError(K::NumLitTerminatedWithExp), "Expected +, - or decimal digit after e"},
      {SyntaxError(K::LegacyCommentInModule), "Legacy comments cannot be used in module code"},
      {SyntaxError(K::InvalidIdentInAsync),
       "`await` cannot be used as an identifier in an async context"},
      {SyntaxError(K::EvalAndArgumentsInStrict),
       "'eval' and 'arguments' cannot be used as a binding identifier in strict mode"},
      {SyntaxError(K::ArgumentsInClassField),
       "'arguments' is only allowed in functions and class methods"},
      {SyntaxError(K::IllegalLanguageModeDirective),
       "Illegal 'use strict' directive in function with non-simple parameter list."},
      {SyntaxError(K::Hash), "Unexpected token '#'"},
      {SyntaxError(K::LineBreakInThrow), "LineBreak cannot follow 'throw'"},
      {SyntaxError(K::LineBreakBeforeArrow), "Unexpected line break between arrow head and arrow"},
      {SyntaxError(K::ReservedWordInImport), "cannot import as reserved word"},
      {SyntaxError(K::AssignProperty), "assignment property is invalid syntax"},
      {SyntaxError(K::AwaitStar),
       "await* has been removed from the async functions proposal. Use Promise.all() instead."},
      {SyntaxError(K::ReservedWordInObjShorthandOrPat),
       "Cannot use a reserved word as a shorthand property"},
      {SyntaxError(K::NullishCoalescingWithLogicalOp),
       "Nullish coalescing operator(?\?) requires parens when mixing with logical operators"},
      {SyntaxError(K::CommaAfterRestElement),
       "Trailing comma isn't permitted after a rest element"},
      {SyntaxError(K::NonLastRestParam), "Rest element must be final element"},
      {SyntaxError(K::SpreadInParenExpr),
       "Parenthesized expression cannot contain spread operator"},
      {SyntaxError(K::EmptyParenExpr), "Parenthesized expression cannot be empty"},
      {SyntaxError(K::InvalidPat), "Not a pattern"},
      {SyntaxError(K::InvalidExpr), "Not an expression"},
      {SyntaxError(K::NotSimpleAssign), "Cannot assign to this"},
      {SyntaxError(K::InvalidAssignTarget), "Invalid assignment target"},
      {SyntaxError(K::ExpectedIdent), "Expected ident"},
      {SyntaxError(K::ExpectedSemi), "Expected ';' or line break"},
      {SyntaxError(K::AsyncGenerator), "An async function cannot be generator"},
      {SyntaxError(K::NonTopLevelImportExport), "'import', and 'export' are not permitted here"},
      {SyntaxError(K::ImportExportInScript),
       "'import', and 'export' cannot be used outside of module code"},
      {SyntaxError(K::ImportMetaInScript), "'import.meta' cannot be used outside of module code."},
      {SyntaxError(K::PatVarWithoutInit), "Destructuring bindings require initializers"},
      {SyntaxError(K::WithInStrict), "With statement are not allowed in strict mode"},
      {SyntaxError(K::ReturnNotAllowed), "Return statement is not allowed here"},
      {SyntaxError(K::TooManyVarInForInHead), "Expected one variable binding"},
      {SyntaxError(K::VarInitializerInForInHead), "Unexpected initializer in for in/of loop"},
      {SyntaxError(K::LabelledGeneratorOrAsync), "Generator or async function cannot be labelled"},
      {SyntaxError(K::LabelledFunctionInStrict), "Function cannot be labelled in strict mode"},
      {SyntaxError(K::YieldParamInGen), "'yield' cannot be used as a parameter within generator"},
      {SyntaxError(K::AwaitParamInAsync),
       "`await` expressions cannot be used in a parameter initializer."},
      {SyntaxError(K::AwaitForStmt), "for await syntax is valid only for for-of statement"},
      {SyntaxError(K::AwaitInFunction), "await isn't allowed in non-async function"},
      {SyntaxError(K::UnterminatedJSXContents), "Unterminated JSX contents"},
      {SyntaxError(K::EmptyJSXAttr), "JSX attributes must only be assigned a non-empty expression"},
      {SyntaxError(K::InvalidJSXValue),
       "JSX value should be either an expression or a quoted JSX text"},
      {SyntaxError(K::JSXExpectedClosingTagForLtGt),
       "Expected corresponding JSX closing tag for <>"},
      {SyntaxError(K::InvalidLeadingDecorator),
       "Leading decorators must be attached to a class declaration"},
      {SyntaxError(K::DecoratorOnExport),
       "Using the export keyword between a decorator and a class is not allowed. Please use "
       "`export @dec class` instead."},
      {SyntaxError(K::TsRequiredAfterOptional),
       "A required element cannot follow an optional element."},
      {SyntaxError(K::TsInvalidParamPropPat),
       "Typescript parameter property must be an identifier or assignment pattern"},
      {SyntaxError(K::SpaceBetweenHashAndIdent), "Unexpected space between # and identifier"},
      {SyntaxError(K::AsyncConstructor), "Constructor can't be an async function"},
      {SyntaxError(K::PropertyNamedConstructor),
       "Classes may not have a non-static field named 'constructor'"},
      {SyntaxError(K::PrivateConstructor),
       "Classes can't have a private field named '#constructor'."},
      {SyntaxError(K::ConstructorAccessor), "Class constructor can't be an accessor."},
      {SyntaxError(K::ReadOnlyMethod), "A method cannot be readonly"},
      {SyntaxError(K::GeneratorConstructor), "A constructor cannot be generator"},
      {SyntaxError(K::DuplicateConstructor), "A class can only have one constructor"},
      {SyntaxError(K::TsBindingPatCannotBeOptional),
       "A binding pattern parameter cannot be optional in an implementation signature."},
      {SyntaxError(K::SuperCallOptional), "Super call cannot be optional"},
      {SyntaxError(K::OptChainCannotFollowConstructorCall),
       "Constructor in/after an optional chaining is not allowed."},
      {SyntaxError(K::TaggedTplInOptChain),
       "Tagged template literal is not allowed in optional chain."},
      {SyntaxError(K::TrailingCommaInsideImport),
       "Trailing comma is disallowed inside import(...) arguments"},
      {SyntaxError(K::ExportDefaultWithOutFrom), "export default statements required from '...';"},
      {SyntaxError(K::DotsWithoutIdentifier),
       "`...` must be followed by an identifier in declaration contexts"},
      {SyntaxError(K::NumericSeparatorIsAllowedOnlyBetweenTwoDigits),
       "A numeric separator is only allowed between two digits"},
      {SyntaxError(K::ExportBindingIsString),
       "A string literal cannot be used as an exported binding without `from`."},
      {SyntaxError(K::ConstDeclarationsRequireInitialization),
       "'const' declarations must be initialized"},
      {SyntaxError(K::UnknownRegExpFlags), "Unknown regular expression flags."},
      {SyntaxError(K::TS1003), "Expected an identifier"},
      {SyntaxError(K::TS1005), "Expected a semicolon"},
      {SyntaxError(K::TS1009), "Trailing comma is not allowed"},
      {SyntaxError(K::TS1014), "A rest parameter must be last in a parameter list"},
      {SyntaxError(K::TS1015), "Parameter cannot have question mark and initializer"},
      {SyntaxError(K::TS1031), "`declare` modifier cannot appear on class elements of this kind"},
      {SyntaxError(K::TS1038),
       "`declare` modifier not allowed for code already in an ambient context"},
      {SyntaxError(K::TS1042), "`async` modifier cannot be used here"},
      {SyntaxError(K::TS1047), "A rest parameter cannot be optional"},
      {SyntaxError(K::TS1048), "A rest parameter cannot have an initializer"},
      {SyntaxError(K::TS1056), "jsc.target should be es5 or upper to use getter / setter"},
      {SyntaxError(K::TS1085),
       "Legacy octal literals are not available when targeting ECMAScript 5 and higher"},
      {SyntaxError(K::TS1092), "Type parameters cannot appear on a constructor declaration"},
      {SyntaxError(K::TS1096), "An index signature must have exactly one parameter"},
      {SyntaxError(K::TS1098), "Type parameter list cannot be empty"},
      {SyntaxError(K::TS1100), "Invalid use of 'arguments' in strict mode"},
      {SyntaxError(K::TS1102), "'delete' cannot be called on an identifier in strict mode"},
      {SyntaxError(K::TS1105),
       "A 'break' statement can only be used within an enclosing iteration or switch statement"},
      {SyntaxError(K::TS1106), "The left-hand side of a `for...of` statement may not be `async`"},
      {SyntaxError(K::TS1107), "Jump target cannot cross function boundary"},
      {SyntaxError(K::TS1109), "Expression expected"},
      {SyntaxError(K::TS1110), "type expected"},
      {SyntaxError(K::TS1114), "Duplicate label"},
      {SyntaxError(K::TS1115),
       "A 'continue' statement can only jump to a label of an enclosing iteration statement"},
      {SyntaxError(K::TS1116),
       "A 'break' statement can only jump to a label of an enclosing statement"},
      {SyntaxError(K::TS1123), "Variable declaration list cannot be empty"},
      {SyntaxError(K::TS1141), "literal in an import type should be string literal"},
      {SyntaxError(K::TS1162), "An object member cannot be declared optional"},
      {SyntaxError(K::TS1164), "Computed property names are not allowed in enums"},
      {SyntaxError(K::TS1171), "A comma expression is not allowed in a computed property name"},
      {SyntaxError(K::TS1172), "`extends` clause already seen."},
      {SyntaxError(K::TS1173), "'extends' clause must precede 'implements' clause."},
      {SyntaxError(K::TS1174), "Classes can only extend a single class"},
      {SyntaxError(K::TS1175), "`implements` clause already seen"},
      {SyntaxError(K::TS1183), "An implementation cannot be declared in ambient contexts"},
      {SyntaxError(K::TS1184), "Modifiers cannot appear here"},
      {SyntaxError(K::TS1185), "Merge conflict marker encountered."},
      {SyntaxError(K::TS1093), "Type annotation cannot appear on a constructor declaration"},
      {SyntaxError(K::TS1196), "Catch clause variable cannot have a type annotation"},
      {SyntaxError(K::TS1242),
       "`abstract` modifier can only appear on a class or method declaration"},
      {SyntaxError(K::TS1244), "Abstract methods can only appear within an abstract class."},
      {SyntaxError(K::TS1245), "Abstract method cannot have an implementation."},
      {SyntaxError(K::TS1267), "Abstract property cannot have an initializer."},
      {SyntaxError(K::TS2206),
       "The 'type' modifier cannot be used on a named import when 'import type' is used on its "
       "import statement."},
      {SyntaxError(K::TS2207),
       "The 'type' modifier cannot be used on a named export when 'export type' is used on its "
       "export statement."},
      {SyntaxError(K::TS2369),
       "A parameter property is only allowed in a constructor implementation"},
      {SyntaxError(K::TS2371),
       "A parameter initializer is only allowed in a function or constructor implementation"},
      {SyntaxError(K::TS2406),
       "The left-hand side of an assignment expression must be a variable or a property access."},
      {SyntaxError(K::TS2410),
       "The 'with' statement is not supported. All symbols in a 'with' block will have type "
       "'any'."},
      {SyntaxError(K::TS2414), "Invalid class name"},
      {SyntaxError(K::TS2427), "interface name is invalid"},
      {SyntaxError(K::TS2452), "An enum member cannot have a numeric name"},
      {SyntaxError(K::TS2483),
       "The left-hand side of a 'for...of' statement cannot use a type annotation"},
      {SyntaxError(K::TS2491),
       "The left-hand side of a 'for...in' statement cannot be a destructuring pattern"},
      {SyntaxError(K::TS2499),
       "An interface can only extend an identifier/qualified-name with optional type arguments."},
      {SyntaxError(K::TS2703), "The operand of a delete operator must be a property reference."},
      {SyntaxError(K::TS4112),
       "This member cannot have an 'override' modifier because its containing class does not "
       "extend another class."},
      {SyntaxError(K::TS8038),
       "Decorators may not appear after `export` or `export default` if they also appear before "
       "`export`."},
      {SyntaxError(K::TS18010),
       "An accessibility modifier cannot be used with a private identifier."},
      {SyntaxError(K::TSTypeAnnotationAfterAssign),
       "Type annotations must come before default assignments"},
      {SyntaxError(K::ReservedTypeAssertion),
       "This syntax is reserved in files with the .mts or .cts extension. Use an `as` expression "
       "instead."},
      {SyntaxError(K::ReservedArrowTypeParam),
       "This syntax is reserved in files with the .mts or .cts extension. Add a trailing comma, as "
       "in `<T,>() => ...`."},
      {SyntaxError::expected_digit(2), "Expected a binary digit"},
      {SyntaxError::expected_digit(8), "Expected an octal digit"},
      {SyntaxError::expected_digit(10), "Expected a decimal digit"},
      {SyntaxError::expected_digit(16), "Expected a hexadecimal digit"},
      {SyntaxError::with_atom(K::EscapeInReservedWord, Atom("if")),
       "Unexpected escape sequence in reserved word: if"},
      {SyntaxError::unexpected_char('\t'), "Unexpected character '\\t'"},
      {SyntaxError::unexpected_char('a'), "Unexpected character 'a'"},
      {SyntaxError::unexpected_char('\''), "Unexpected character '\\''"},
      {SyntaxError::unexpected_char(0x7F), "Unexpected character '\\u{7f}'"},
      // Invisible characters (format, separator, private-use, unassigned) are escaped.
      {SyntaxError::unexpected_char(0x200B), "Unexpected character '\\u{200b}'"},
      {SyntaxError::unexpected_char(0xAD), "Unexpected character '\\u{ad}'"},
      {SyntaxError::unexpected_char(0x3000), "Unexpected character '\\u{3000}'"},
      {SyntaxError::unexpected_char(0xE000), "Unexpected character '\\u{e000}'"},
      {SyntaxError::unexpected_char(0x378), "Unexpected character '\\u{378}'"},
      {SyntaxError::unexpected_char(0x20AC), "Unexpected character '\xE2\x82\xAC'"},
      {SyntaxError::bad_escape("2 hex characters"),
       "Bad character escape sequence, expected 2 hex characters"},
      {SyntaxError::with_atom(K::InvalidIdentInStrict, Atom("eval")),
       "`eval` cannot be used as an identifier in strict mode"},
      {SyntaxError::unary_in_exp("-a", Span(1, 3)),
       "'**' cannot be applied to unary/await expression."},
      {SyntaxError::unexpected("}", "an identifier"),
       "Unexpected token `}`. Expected an identifier"},
      {SyntaxError::suggestions({"`{'>'}`", "`&gt;`"}),
       "Unexpected token. Did you mean `{'>'}` or `&gt;`?"},
      {SyntaxError::expected_token(&semi, "}"), "Expected ';', got '}'"},
      {SyntaxError::expected_semi_for_expr_stmt(Span(1, 2)), "Expected ';', '}' or <eof>"},
      {SyntaxError::multiple_default(Span(1, 2)), "A switch block cannot have multiple defaults"},
      {SyntaxError::with_atom(K::DuplicateLabel, Atom("a")), "Label a is already declared"},
      {SyntaxError(K::DuplicateParam), "Duplicate parameter name not allowed in this context"},
      {SyntaxError::with_atom(K::ParamRedeclared, Atom("a")),
       "Identifier 'a' has already been declared"},
      {SyntaxError(K::ExportNameLoneSurrogate),
       "A module export name cannot contain a lone surrogate"},
      {SyntaxError(K::PrivateNameNotBeforeIn),
       "A private name can only be the left operand of `in`"},
      {SyntaxError(K::AwaitInStaticBlock), "await isn't allowed in a class static block"},
      {SyntaxError(K::InvalidImportCallArgs),
       "`import()` takes one or two arguments, none of them spread"},
      {SyntaxError::with_atom(K::JSXExpectedClosingTag, Atom("div")),
       "Expected corresponding JSX closing tag for <div>"},
      {SyntaxError::with_atom(K::PrivateNameModifier, Atom("static")),
       "'static' modifier cannot be used with a private identifier"},
      {SyntaxError::with_atom(K::ExportExpectFrom, Atom("a")),
       "`a` cannot be used without `from` clause"},
      {SyntaxError::with_atom(K::ImportBindingIsString, Atom("x")),
       "A string literal cannot be used as an imported binding.\n- Did you mean `import { \"x\" "
       "as foo }`?"},
      {SyntaxError::duplicated_regexp_flags('g'), "Duplicated regular expression flag 'g'."},
      {SyntaxError::with_atoms(K::TS1029, Atom("public"), Atom("static")),
       "'public' modifier must precede 'static' modifier."},
      {SyntaxError::with_atom(K::TS1030, Atom("static")), "'static' modifier already seen."},
      {SyntaxError::with_atom(K::TS1089, Atom("static")),
       "'static' modifier cannot appear on a constructor declaration"},
      {SyntaxError::with_atoms(K::TS1243, Atom("a"), Atom("b")),
       "'a' modifier cannot be used with 'b' modifier."},
      {SyntaxError::with_atom(K::TS1273, Atom("in")),
       "'in' modifier cannot appear on a type parameter"},
      {SyntaxError::with_atom(K::TS1274, Atom("in")),
       "'in' modifier can only appear on a type parameter of a class, interface or type alias"},
      {SyntaxError::with_atom(K::TS1277, Atom("const")),
       "'const' modifier can only appear on a type parameter of a function, method or class"},
      {SyntaxError::with_atom(K::TsNonNullAssertionNotAllowed, Atom("super")),
       "Typescript non-null assertion operator is not allowed with 'super'"},
      {SyntaxError::with_atom(K::UndeclaredPrivateName, Atom("x")),
       "Private name #x is not defined in an enclosing class"},
      {SyntaxError::with_atom(K::DuplicatePrivateName, Atom("x")), "Duplicate private name #x"},
      {SyntaxError(K::DeletePrivateName), "Private fields can't be deleted"},
      {SyntaxError::with_atom(K::InvalidRegExpPattern, Atom("nothing to repeat")),
       "Invalid regular expression: nothing to repeat"},
      {SyntaxError(K::StaticPropertyNamedPrototype),
       "Classes may not have a static property named 'prototype'"},
      {SyntaxError(K::DuplicateProto),
       "Duplicate __proto__ fields are not allowed in object literals"},
      {SyntaxError::with_label(
           new_parse_error(Span(1, 2),
                           SyntaxError::with_label(new_parse_error(Span(3, 4), SyntaxError(K::Eof)),
                                                   Span(5, 6), "inner")),
           Span(7, 8), "outer"),
       "Unexpected eof"},
  };
  // Gathers the distinct enumerators met in the table. Being a set, it lets a kind appear in
  // several rows without upsetting the count checked after the loop.
  std::set<K> seen;
  for (const auto& c : cases) {
    // The kind's name is streamed into a failure because the two texts alone would not say which
    // row broke.
    EXPECT_EQ(c.kind.msg(), c.message) << syntax_error_kind_name(c.kind.kind);
    // Constant messages are also handed out without building them.
    if (auto fixed = c.kind.fixed_msg()) {
      // Both ways of getting the text have to agree. A kind whose message is built from data hands
      // out nothing here and skips the check, which is why the two assertions after the loop pin
      // down one kind of either sort.
      EXPECT_EQ(*fixed, c.message);
    }
    // Stores the enumerator without its data, so the four expected_digit rows add one element
    // between them, and so do the many unexpected_char rows.
    seen.insert(c.kind.kind);
  }
  // A kind that the constant counts but no row builds leaves the set one element short and fails
  // here. The failure gives only the two sizes, so the kind without a row has to be found by
  // comparing the enumeration with the table.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kSyntaxErrorKindCount));
  // Eof always reads the same, so its text must be available without building it. This also shows
  // that the comparison inside the loop is really reached.
  EXPECT_TRUE(SyntaxError(K::Eof).fixed_msg());
  // The digit message changes with the radix ("binary" for 2, "octal" for 8), so there is no
  // single text that could be handed out.
  EXPECT_FALSE(SyntaxError::expected_digit(2).fixed_msg());
}

// Radix 7 is outside the set 2, 8, 10 and 16 that have wording of their own. Asking for its
// message must raise an InternalError instead of returning some made-up text.
TEST(SyntaxErrorTest, UnknownRadixIsAnInternalError) {
  try {
    (void)SyntaxError::expected_digit(7).msg();
    // Reached only when nothing was thrown. Without it the test would pass silently in that case,
    // as the check on the text sits in the handler.
    FAIL();
  } catch (const InternalError& e) {
    // what() returns a C string, so the contents have to be compared with EXPECT_STREQ; EXPECT_EQ
    // would compare the two pointers.
    EXPECT_STREQ(e.what(), "internal error: entered unreachable code");
  }
}

// Fixes the three shapes of the debug form: a bare name for a kind without data, "Name { field:
// value }" where the data has named fields, and "Name(value, ...)" where it is positional. Strings
// come out quoted and escaped, and a span prints as start..end.
TEST(SyntaxErrorTest, DebugNotation) {
  struct Case {
    SyntaxError kind;
    const char* debug;
  } cases[] = {
      {SyntaxError(K::Eof), "Eof"},
      {SyntaxError::expected_digit(16), "ExpectedDigit { radix: 16 }"},
      {SyntaxError::unexpected_char('\''), "UnexpectedChar { c: '\\'' }"},
      {SyntaxError::with_atom(K::EscapeInReservedWord, Atom("i\"f")),
       "EscapeInReservedWord { word: \"i\\\"f\" }"},
      {SyntaxError::with_atoms(K::TS1029, Atom("a"), Atom("b")), "TS1029(\"a\", \"b\")"},
      {SyntaxError::with_atom(K::DuplicateLabel, Atom("a\xE2\x80\x8F b")),
       "DuplicateLabel(\"a\\u{200f} b\")"},
      {SyntaxError::suggestions({"x", "y"}),
       "UnexpectedTokenWithSuggestions { candidate_list: [\"x\", \"y\"] }"},
      {SyntaxError::multiple_default(Span(3, 7)), "MultipleDefault { previous: 3..7 }"},
      {SyntaxError::with_label(new_parse_error(Span(1, 2), SyntaxError(K::Eof)), Span(3, 4), "n"),
       "WithLabel { inner: Error { error: (1..2, Eof) }, span: 3..4, note: \"n\" }"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.kind.debug(), c.debug);
  // Token::error is given this store along with the error. It is declared before the token, so it
  // is destroyed after it.
  TokenPayloads store;
  Token t = Token::error(new_parse_error(Span(1, 2), SyntaxError(K::UnterminatedStrLit)), store);
  // Displaying an error token wraps the debug form of its error in "<lexing error: ...>". The
  // inner part has the same "Error { error: (span, kind) }" notation as the nested error in the
  // WithLabel row above.
  EXPECT_EQ(display_token(t), "<lexing error: Error { error: (1..2, UnterminatedStrLit) }>");
}

// Two errors are equal when their kind and the data they carry are equal. The cases below vary one
// thing at a time: the order of atoms, a token's identity, a string, a nested error and a span.
TEST(SyntaxErrorTest, EqualityComparesData) {
  auto a = SyntaxError::with_atoms(K::TS1029, Atom("a"), Atom("b"));
  // Same kind and same two atoms, but swapped. The order counts, because the message names the
  // first as the modifier that must precede the second.
  EXPECT_FALSE(a == SyntaxError::with_atoms(K::TS1029, Atom("b"), Atom("a")));
  // A clone has to carry the data along with the kind; a clone that kept just TS1029 and lost the
  // atoms would compare unequal.
  EXPECT_TRUE(a == clone_syntax_error(a));
  // Expected compares the tokens by value, not by address.
  Token one_a = Token::num(1, Atom("1")), one_b = Token::num(1, Atom("1"));
  // one_a and one_b are separate objects with the same type, value and text, so comparing their
  // addresses would give false here.
  EXPECT_TRUE(SyntaxError::expected_token(&one_a, "x") == SyntaxError::expected_token(&one_b, "x"));
  // The expected tokens are equal again and just the second argument differs, which shows that it
  // takes part in the comparison as well.
  EXPECT_FALSE(SyntaxError::expected_token(&one_a, "x") ==
               SyntaxError::expected_token(&one_b, "y"));
  // Copies of an error are deep: the nested error of WithLabel is its own box.
  ParseError e = new_parse_error(
      Span(1, 2),
      SyntaxError::with_label(new_parse_error(Span(3, 4), SyntaxError(K::Eof)), Span(5, 6), "n"));
  // Copying runs through the outer error, its label data and the boxed error inside it.
  ParseError copy = e;
  // Equality is established before the change below, so the later inequality can come from nothing
  // but that change.
  EXPECT_TRUE(copy == e);
  // Walks from the copied error to its syntax error, on to the nested parse error, and turns that
  // one's kind from Eof into Hash. If the copy shared the nested box with e, this would change
  // both at once and they would still compare equal on the next line.
  copy.kind().inner.kind().kind = K::Hash;
  EXPECT_FALSE(copy == e);
  // The kind is Eof on both sides and the spans differ only in their end, 2 against 3. Position is
  // part of a parse error's identity.
  EXPECT_FALSE(new_parse_error(Span(1, 2), SyntaxError(K::Eof)) ==
               new_parse_error(Span(1, 3), SyntaxError(K::Eof)));
}

using testing::error_kinds;
using testing::lex_all;

// Lexes short inputs under different contexts and checks which of two lists an error lands in:
// errors() for what is reported now, module_errors() for what waits until the text is known to be
// a module. In strict code an octal escape goes straight to the first list, and there
// ignore_errors can drop it; with no flag set it goes to the second.
TEST(ErrorRecordingTest, IgnoreStrictAndModuleRules) {
  struct Case {
    const char* src;
    // Rows that write {} here get a default context, with the strict, module_code and
    // ignore_errors flags off.
    ParseContext ctx;
    // Names of the kinds expected in errors(), in the form error_kinds() gives them: joined by a
    // comma and a space, or an empty string for none.
    const char* recorded;
    // The same for module_errors(). Stating both lists in a row catches an error that is put in
    // the wrong list or in both.
    const char* deferred;
  };
  // All four begin with default flags, and the lines below switch on just what each name says.
  // They are set up before the table because its rows copy them.
  ParseContext strict, module, ignore, ignore_strict;
  strict.strict = true;
  module.module_code = true;
  // Module code is strict by the language's rules, but the two are separate flags in the context,
  // so a context describing a module sets both.
  module.strict = true;
  ignore.ignore_errors = true;
  ignore_strict.ignore_errors = ignore_strict.strict = true;
  // The last two groups differ in how ignore_errors acts: it drops an unterminated string, yet
  // leaves the deferred HTML-like comment error in place. The final row puts --> on a new line
  // because the sequence opens a comment only at the start of a line; after other code on the same
  // line it would be -- followed by >.
  const Case cases[] = {
      // Recoverable errors: recorded, dropped under ignore_errors.
      {"'abc", {}, "UnterminatedStrLit", ""},
      {"'abc", ignore, "", ""},
      // Strict-mode errors: at once in strict code, deferred otherwise.
      {"'\\01'", {}, "", "LegacyOctal"},
      {"'\\01'", strict, "LegacyOctal", ""},
      {"'\\01'", ignore_strict, "", ""},
      {"017", strict, "LegacyOctal", ""},
      // Module-only errors ignore ignore_errors and wait for module code.
      {"a <!-- b", {}, "", "LegacyCommentInModule"},
      {"a <!-- b", ignore, "", "LegacyCommentInModule"},
      {"a <!-- b", module, "LegacyCommentInModule", ""},
      {"a\n--> b", {}, "", "LegacyCommentInModule"},
  };
  for (const auto& c : cases) {
    // A fresh run for each row, so that no error or context carries over from the row before.
    auto l = lex_all(c.src, testing::es(), c.ctx);
    EXPECT_EQ(error_kinds(l.errors), c.recorded) << c.src;
    EXPECT_EQ(error_kinds(l.module_errors), c.deferred) << c.src;
  }
}

// Follows errors that were deferred while the text might still have been a script. Once the
// context says it is a module, they must change lists without being lost, doubled or reordered.
TEST(ErrorRecordingTest, ModuleContextMovesDeferredErrorsInOrder) {
  // The text holds three deferred errors in a row: an octal escape, an HTML-like comment and
  // another octal escape. The line break ends the comment, so the second string is still lexed.
  // Positions start at 1, which shifts the spans checked below by one from the offsets in the
  // text.
  Lexer lexer(testing::es(), EsVersion::EsNext, "'\\01' <!-- x\n'\\02'", BytePos(1));
  // The tokens themselves are of no interest. Reading until next_token() yields none is what makes
  // the lexer meet and record the errors.
  while (lexer.next_token()) {
  }
  // The default context is neither strict nor module code, so all three errors have to be waiting
  // here and none may have been reported yet.
  ASSERT_EQ(lexer.module_errors().size(), 3u);
  EXPECT_TRUE(lexer.errors().empty());
  ParseContext module;
  // Only module_code is set and strict keeps its default. That the octal errors move below shows
  // that module_code alone is enough to release them.
  module.module_code = true;
  // The switch comes after the whole text has been read, so it has to act on errors already
  // recorded and not just on those still to come.
  lexer.set_ctx(module);
  // The errors are moved, not copied: if they stayed here as well, they could be reported twice.
  EXPECT_TRUE(lexer.module_errors().empty());
  // The octal errors stay on either side of the comment error, as in the source. Grouping them by
  // kind during the move would fail here.
  EXPECT_EQ(error_kinds(lexer.errors()), "LegacyOctal, LegacyCommentInModule, LegacyOctal");
  // With the text starting at 1, the quote is at 1, the backslash at 2 and the digit 0 at 3. The
  // end is exclusive, which gives 2..4.
  EXPECT_EQ(lexer.errors()[0].span(), Span(2, 4));  // backslash to after the first digit
}

// Collects diagnostics in place of printing them. The handler takes ownership of the emitter, so
// the test can't easily ask the emitter for results afterwards; it passes in a vector of its own
// and reads that.
class KeepDiagnostics final : public DiagnosticEmitter {
 public:
  // The pointer is borrowed and used on every emit, so the vector has to outlive the handler that
  // owns this object.
  explicit KeepDiagnostics(std::vector<Diagnostic>* out) : out_(out) {}
  void emit(const DiagnosticBuilder& b) override { out_->push_back(b.diagnostic()); }

 private:
  std::vector<Diagnostic>* out_;
};

// Turns four errors into diagnostics and checks what becomes the primary span and what becomes a
// label. The spans are all different, so a mix-up between them shows in the result.
TEST(ErrorDiagnosticTest, LabelsAndPrimarySpans) {
  // Declared before the handler so that it is destroyed after it; the emitter inside the handler
  // keeps a pointer to this vector.
  std::vector<Diagnostic> out;
  Handler handler(true, false, std::make_unique<KeepDiagnostics>(&out));
  // Three levels: an outer error at 1..2 labelled "outer" at 9..10, around one at 3..4 labelled
  // "inner" at 7..8, around Eof at 5..6.
  ParseError nested = new_parse_error(
      Span(1, 2),
      SyntaxError::with_label(
          new_parse_error(Span(3, 4),
                          SyntaxError::with_label(new_parse_error(Span(5, 6), SyntaxError(K::Eof)),
                                                  Span(7, 8), "inner")),
          Span(9, 10), "outer"));
  // The conversion is given the error by move, so nested must not be used after this line. Calling
  // emit() is what passes the finished diagnostic on to the emitter and so into out.
  error_into_diagnostic(std::move(nested), handler).emit();
  // This error carries a second position: 20..27 is the repeated default, and 11..18 is the
  // earlier one it clashes with.
  error_into_diagnostic(new_parse_error(Span(20, 27), SyntaxError::multiple_default(Span(11, 18))),
                        handler)
      .emit();
  error_into_diagnostic(
      new_parse_error(Span(30, 31), SyntaxError::expected_semi_for_expr_stmt(Span(28, 30))),
      handler)
      .emit();
  error_into_diagnostic(new_parse_error(Span(40, 41), SyntaxError(K::Hash)), handler).emit();
  // Stops the test when the count is wrong, since the checks below index out[0] to out[3] and
  // would otherwise read past the end.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].level, Level::Error);
  EXPECT_EQ(out[0].message_text(), "Unexpected eof");
  // Only the innermost span becomes primary. The wrappers' own spans, 1..2 and 3..4, appear
  // nowhere in the diagnostic.
  EXPECT_EQ(out[0].span.primary_spans, std::vector<Span>{Span(5, 6)});
  // Labels are listed from the inside out, so "inner" comes before "outer" although the outer
  // wrapper is the first to be unwrapped.
  EXPECT_EQ(out[0].span.span_labels,
            (std::vector<PrimarySpanLabel>{{Span(7, 8), "inner"}, {Span(9, 10), "outer"}}));
  // Without a label wrapper the error's own span is the primary one; the earlier default is shown
  // as a label, not as a second primary span.
  EXPECT_EQ(out[1].span.primary_spans, std::vector<Span>{Span(20, 27)});
  // The wording of this label comes from the conversion: the error was built with a span alone,
  // 11..18.
  EXPECT_EQ(
      out[1].span.span_labels,
      (std::vector<PrimarySpanLabel>{{Span(11, 18), "previous default case is declared at here"}}));
  // The expression at 28..30 is labelled in the same way, with fixed text, while the error itself
  // is at 30..31, just after it.
  EXPECT_EQ(out[2].span.span_labels,
            (std::vector<PrimarySpanLabel>{
                {Span(28, 30), "This is the expression part of an expression statement"}}));
  // A kind without extra positions must come out bare, with no empty label or child diagnostic
  // added.
  EXPECT_TRUE(out[3].span.span_labels.empty());
  EXPECT_TRUE(out[3].children.empty());
  // The handler keeps a count of its own as errors are emitted, apart from what the emitter
  // stores, and the two have to agree.
  EXPECT_EQ(handler.error_count(), 4u);
}

// Records trace events as "target: message" lines, so that a test can compare the whole sequence
// at once.
class KeepEvents final : public TraceSubscriber {
 public:
  std::vector<std::string> messages;
  void event(const TraceEvent& e) override {
    // Target and message are copied into a new string, so the stored lines do not depend on the
    // event after this call returns.
    messages.push_back(std::string(e.target) + ": " + std::string(e.message));
  }
};

// Just an error that is recorded at once may produce a trace event. Of the three inputs lexed here
// the first does so, the second is dropped by ignore_errors and the third is deferred, so exactly
// one line is expected.
TEST(ErrorRecordingTest, RecordedLexerErrorsAreTraced) {
  // Has to exist before it is installed and stay alive until it is removed, because the tracer is
  // given its address.
  KeepEvents events;
  // Installs the subscriber for the code that follows, not for one lexer, so whatever is traced at
  // this level until the reset below ends up in events.
  set_trace_subscriber(&events, TraceLevel::Warn);
  ParseContext ignore;
  ignore.ignore_errors = true;
  (void)lex_all("'abc");
  (void)lex_all("'def", testing::es(), ignore);
  (void)lex_all("'\\01'");  // deferred: no event
  // Removed before events goes out of scope; otherwise the tracer would keep the address of a
  // destroyed local, and a later test that traces would call through it.
  set_trace_subscriber(nullptr, TraceLevel::Off);
  // Comparing the whole vector also proves that nothing else was traced. The span 1..5 covers the
  // four bytes of 'abc counted from position 1, with an exclusive end.
  EXPECT_EQ(events.messages,
            std::vector<std::string>{"quarn_ecma_parser::lexer::util: Lexer error at 1..5"});
}

}  // namespace
}  // namespace quarn::ecma
