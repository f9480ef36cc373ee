// The shapes of the class-feature lowering in each setting. Behaviour is
// checked by running compiled programs (tests/run) and test262; these rows
// fix the exact forms.

#include "quarn/ecma/compat/es2022/class_properties.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::compat::es2022 {
namespace {

using ast::testing::PassRow;

// Runs the pass over the statement lists inside a helper record, as the
// compatibility chain does.
class InHelperRecord : public ast::VisitMut {
 public:
  // Takes the pass by value and moves it in, so the wrapper owns the temporary that make hands
  // over.
  explicit InHelperRecord(ClassProperties pass) : pass_(std::move(pass)) {}
  // Hands the pass the top-level statement list and not the program itself. The pass needs a list
  // to work in because one class can become several statements: for class A { #m() {} } a var
  // holding the WeakSet goes in front of the class and function m goes behind it, both as its
  // siblings.
  void visit_mut_program(ast::Program& p) override {
    // Each program gets a fresh record, so nothing noted for one row reaches the next. It is a
    // local that outlives the set call below, during which the pass runs. Nothing in this method
    // turns the record into helper definitions or imports, which is why the expected texts call
    // _define_property and the other helpers without declaring them.
    helpers::Helpers record = helpers::new_helpers(false);
    // Both visits stay inside the closure so that they run while HELPERS is set to this record.
    // The closure captures by reference, and the pass edits the body of p in place.
    helpers::HELPERS.set(record, [&] {
      // The two bodies are lists of different node types: module items can also be import and
      // export declarations, while a script holds plain statements. Each list therefore has its
      // own entry point, and a program that is not a module is taken to be a script.
      if (p.is_module())
        pass_.visit_mut_module_items(p.as_module().body);
      else
        pass_.visit_mut_stmts(p.as_script().body);
    });
  }

 private:
  // make builds a new pass for each wrapper, so state that a visit leaves in it ends with the
  // wrapper.
  ClassProperties pass_;
};

// The factory shared by the three tests. run_pass_table receives it next to the rows, and it turns
// one config into a pass that is ready to run. It has no captures: what it needs comes from its
// argument and from the row context.
auto make = [](const ClassPropertiesConfig& config) {
  // The config arrives const and may serve several rows, as props does below, so the mark is
  // written to a copy and the row's options stay as they were given.
  ClassPropertiesConfig c = config;
  // Replaces whatever mark the config carries, so a value set in a row's options would be lost,
  // and the rows leave it out. The context is asked on each call and not once when the lambda is
  // created, so the mark belongs to the context in force when the pass is built.
  c.unresolved_mark = ast::testing::row_context().unresolved_mark;
  // Returns the wrapper and not the bare pass, so that each program is visited with a helper
  // record in place.
  return InHelperRecord(class_properties(c));
};

// Public fields in define and set mode, computed keys, private fields,
// methods and accessors, static members and blocks, brand checks, class
// expressions, new.target, the class-name dead zone and super.
TEST(ClassProperties, Shapes) {
  // A row without options runs with the default config, which defines public fields through
  // _define_property; set mode assigns instead, so x = 1 becomes this.x = 1 and can reach an
  // inherited setter. Computed keys move in front of the class to be evaluated once and in source
  // order. That is why the method key m() is hoisted along with the field key k, while the literal
  // 0 stays in place. In a derived class the initializers follow super() in a comma expression,
  // since this cannot be used before that call returns.
  const PassRow<ClassPropertiesConfig> rows[] = {
      {.input = "class A { x = 1; static y = 2; }",
       .readable = "class A {\n    constructor(){\n        _define_property(this, \"x\", 1);\n    "
                   "}\n}\n_define_property(A, \"y\", 2);\n",
       .minified =
           "class A{constructor(){_define_property(this,\"x\",1)}}_define_property(A,\"y\",2);"},
      {.input = "class A { x = 1; static y = 2; }",
       .options = {.set_public_class_fields = true},
       .readable = "class A {\n    constructor(){\n        this.x = 1;\n    }\n}\nA.y = 2;\n",
       .minified = "class A{constructor(){this.x=1}}A.y=2;"},
      {.input = "class A extends B { x = this.y; constructor() { super(); } }",
       .readable = "class A extends B {\n    constructor(){\n        super(), "
                   "_define_property(this, \"x\", this.y);\n    }\n}\n",
       .minified = "class A extends B{constructor(){super(),_define_property(this,\"x\",this.y)}}"},
      {.input = "class A { [k] = 1; [m()]() {} 0 = 2; }",
       .readable =
           "let _k = _to_property_key(k), _m = _to_property_key(m());\nclass A {\n    [_m]() {}\n  "
           "  constructor(){\n        "
           "_define_property(this, _k, 1);\n        _define_property(this, 0, 2);\n    }\n}\n",
       .minified =
           "let _k=_to_property_key(k),_m=_to_property_key(m());class "
           "A{[_m](){}constructor(){_define_property(this,_k,1);_define_property(this,0,2)}}"},
      {.input = "class A { [k] = 1; [m()]() {} 0 = 2; }",
       .options = {.set_public_class_fields = true},
       .readable = "let _k = _to_property_key(k), _m = _to_property_key(m());\nclass A {\n    "
                   "[_m]() {}\n    constructor(){\n        "
                   "this[_k] = 1;\n        this[0] = 2;\n    }\n}\n",
       .minified = "let _k=_to_property_key(k),_m=_to_property_key(m());class "
                   "A{[_m](){}constructor(){this[_k]=1;this[0]=2}}"},
      {.input = "class A { #x = 1; get() { return this.#x; } set(v) { this.#x = v; } }",
       .readable = "var _x = new WeakMap();\nclass A {\n    get() {\n        return "
                   "_class_private_field_get(this, _x);\n    }\n    set(v) {\n        "
                   "_class_private_field_set(this, _x, v);\n    }\n    constructor(){\n        "
                   "_class_private_field_init(this, _x, {\n            writable: true,\n           "
                   " value: 1\n        });\n    }\n}\n",
       .minified = "var _x=new WeakMap;class A{get(){return "
                   "_class_private_field_get(this,_x)}set(v){_class_private_field_set(this,_x,v)}"
                   "constructor(){_class_private_field_init(this,_x,{writable:true,value:1})}}"},
      {.input =
           "class A { #x; inc(o) { this.#x++; this.#x += 2; [this.#x] = [1]; o.p.#x ||= 3; } }",
       .readable =
           "var _x = new WeakMap(), _ref;\nclass A {\n    inc(o) {\n        "
           "_class_private_field_update(this, _x).value++;\n        "
           "_class_private_field_update(this, _x).value += 2;\n        "
           "[_class_private_field_destructure(this, _x).value] = [\n            1\n        ];\n    "
           "    _class_private_field_get(_ref = o.p, _x) || _class_private_field_set(_ref, _x, "
           "3);\n    }\n    constructor(){\n        _class_private_field_init(this, _x, {\n        "
           "    writable: true,\n            value: void 0\n        });\n    }\n}\n",
       .minified =
           "var _x=new WeakMap,_ref;class "
           "A{inc(o){_class_private_field_update(this,_x).value++;_class_private_field_update(this,"
           "_x).value+=2;[_class_private_field_destructure(this,_x).value]=[1];_class_private_"
           "field_get(_ref=o.p,_x)||_class_private_field_set(_ref,_x,3)}constructor(){_class_"
           "private_field_init(this,_x,{writable:true,value:void 0})}}"},
      {.input = "class A { #m() {} static #s() {} run(o) { this.#m(); A.#s(); o.q.#m(1); } }",
       .readable = "var _m = new WeakSet(), _ref;\nclass A {\n    run(o) {\n        "
                   "_class_private_method_get(this, _m, m).call(this);\n        "
                   "_class_static_private_method_get(A, A, s).call(A);\n        "
                   "_class_private_method_get(_ref = o.q, _m, m).call(_ref, 1);\n    }\n    "
                   "constructor(){\n        _class_private_method_init(this, _m);\n    "
                   "}\n}\nfunction m() {}\nfunction s() {}\n",
       .minified =
           "var _m=new WeakSet,_ref;class "
           "A{run(o){_class_private_method_get(this,_m,m).call(this);_class_static_private_method_"
           "get(A,A,s).call(A);_class_private_method_get(_ref=o.q,_m,m).call(_ref,1)}constructor(){"
           "_class_private_method_init(this,_m)}}function m(){}function s(){}"},
      {.input = "class A { get #a() { return 1; } set #a(v) {} #delete() {} }",
       .readable = "var _a = new WeakMap(), _delete = new WeakSet();\nclass A {\n    "
                   "constructor(){\n        _class_private_field_init(this, _a, {\n            "
                   "get: get_a,\n            set: set_a\n        });\n        "
                   "_class_private_method_init(this, _delete);\n    }\n}\nfunction get_a() {\n    "
                   "return 1;\n}\nfunction set_a(v) {}\nfunction __delete() {}\n",
       .minified = "var _a=new WeakMap,_delete=new WeakSet;class "
                   "A{constructor(){_class_private_field_init(this,_a,{get:get_a,set:set_a});_"
                   "class_private_method_init(this,_delete)}}function get_a(){return 1}function "
                   "set_a(v){}function __delete(){}"},
      // Each word list the method names are checked against, and a name in none.
      {.input = "class A { #yield() {} #arguments() {} #int() {} #m() {} }",
       .readable = "var _yield = new WeakSet(), _arguments = new WeakSet(), _int = new WeakSet(), "
                   "_m = new WeakSet();\nclass A {\n    constructor(){\n        "
                   "_class_private_method_init(this, _yield);\n        "
                   "_class_private_method_init(this, _arguments);\n        "
                   "_class_private_method_init(this, _int);\n        "
                   "_class_private_method_init(this, _m);\n    }\n}\nfunction __yield() {}\n"
                   "function __arguments() {}\nfunction __int() {}\nfunction m() {}\n"},
      {.input = "class A { static #x = 1; static get() { return A.#x; } }",
       .readable =
           "class A {\n    static get() {\n        return _class_static_private_field_spec_get(A, "
           "A, _x);\n    }\n}\nvar _x = {\n    writable: true,\n    value: 1\n};\n",
       .minified = "class A{static get(){return _class_static_private_field_spec_get(A,A,_x)}}var "
                   "_x={writable:true,value:1};"},
      {.input = "class A { static a = this.b; static { this.c = 1; } static d = () => this; }",
       .readable = "class A {\n}\n_define_property(A, \"a\", A.b);\n(()=>{\n    A.c = "
                   "1;\n})();\n_define_property(A, \"d\", ()=>A);\n",
       .minified =
           "class "
           "A{}_define_property(A,\"a\",A.b);(()=>{A.c=1})();_define_property(A,\"d\",()=>A);"},
      {.input = "class A { #x; #m() {} static #s; static has(o) { return [#x in o, #m in o, #s in "
                "o]; } }",
       .readable =
           "var _x = new WeakMap(), _m = new WeakSet();\nclass A {\n    static has(o) {\n        "
           "return [\n            _x.has(o),\n            _m.has(o),\n            o === A\n        "
           "];\n    }\n    constructor(){\n        _class_private_method_init(this, _m);\n        "
           "_class_private_field_init(this, _x, {\n            writable: true,\n            value: "
           "void 0\n        });\n    }\n}\nvar _s = {\n    writable: true,\n    value: void "
           "0\n};\nfunction m() {}\n",
       .minified = "var _x=new WeakMap,_m=new WeakSet;class A{static "
                   "has(o){return[_x.has(o),_m.has(o),o===A]}constructor(){_class_private_method_"
                   "init(this,_m);_class_private_field_init(this,_x,{writable:true,value:void "
                   "0})}}var _s={writable:true,value:void 0};function m(){}"},
      {.input = "const B = class { #y; x = 1; };",
       .readable = "var _y, _class;\nconst B = (_y = new WeakMap(), _class = class B {\n    "
                   "constructor(){\n        _class_private_field_init(this, _y, {\n            "
                   "writable: true,\n            value: void 0\n        });\n        "
                   "_define_property(this, \"x\", 1);\n    }\n}, _class);\n",
       .minified =
           "var _y,_class;const B=(_y=new "
           "WeakMap,_class=class B{constructor(){_class_private_field_init(this,_y,{writable:"
           "true,value:void 0});_define_property(this,\"x\",1)}},_class);"},
      {.input = "class A { x = new.target; [A.y] = 1; }",
       .readable = "let _y = _to_property_key((_class_name_tdz_error(\"A\"), A).y);\nclass A {\n   "
                   " constructor(){\n "
                   "       _define_property(this, \"x\", void 0);\n        _define_property(this, "
                   "_y, 1);\n    }\n}\n",
       .minified =
           "let _y=_to_property_key((_class_name_tdz_error(\"A\"),A).y);class "
           "A{constructor(){_define_property(this,\"x\",void 0);_define_property(this,_y,1)}}"},
      {.input = "class A extends B { static x = super.y; }",
       .readable = "class A extends B {\n}\n_define_property(A, \"x\", _get(_get_prototype_of(A), "
                   "\"y\", A));\n",
       .minified =
           "class A extends B{}_define_property(A,\"x\",_get(_get_prototype_of(A),\"y\",A));"},
  };
  // Private fields live in a WeakMap, and private methods are functions behind the class with a
  // WeakSet recording which objects have them. Methods are registered before fields: in the row
  // that declares #x and then #m, the constructor handles _m first, so a field initializer may
  // already call a method. The function for #m is plain m, but #delete, #yield, #arguments and
  // #int get two underscores because the bare words cannot serve as function names everywhere.
  // Accessors become get_a and set_a and share one WeakMap entry. Static members need no weak
  // collection, so #s in o is just o === A.
  ast::testing::run_pass_table(ast::testing::Harness{}, rows, make);
}

// Private members as properties under generated keys, in every position.
TEST(ClassProperties, PrivateFieldsAsProperties) {
  // Used as the options of each row in the next table; a row without it would fall back to the
  // WeakMap and WeakSet form. Settings not named here keep their defaults, so public fields would
  // still be defined and not assigned.
  const ClassPropertiesConfig props{.private_fields_as_properties = true};
  // Each private name becomes a variable holding a generated key, and an access becomes an
  // ordinary member expression, base(this, _x)[_x] with the helper name shortened. That form is a
  // valid assignment target, so ++, +=, destructuring and ||= stay as written. The first table
  // needs the update and destructure helpers for these, and for o.p.#x ||= 3 it spells out
  // _class_private_field_get(_ref = o.p, _x) || _class_private_field_set(_ref, _x, 3), where _ref
  // keeps o.p from being evaluated twice and the set is skipped when the value is truthy.
  const PassRow<ClassPropertiesConfig> rows[] = {
      {.input = "class A { #x = 1; static #y = 2; get() { return this.#x + A.#y; } }",
       .options = props,
       .readable =
           "var _x = _class_private_field_loose_key(\"_x\"), _y = "
           "_class_private_field_loose_key(\"_y\");\nclass A {\n    get() {\n        return "
           "_class_private_field_loose_base(this, _x)[_x] + _class_private_field_loose_base(A, "
           "_y)[_y];\n    }\n    constructor(){\n        Object.defineProperty(this, _x, {\n       "
           "     writable: true,\n            value: 1\n        });\n    "
           "}\n}\nObject.defineProperty(A, _y, {\n    writable: true,\n    value: 2\n});\n",
       .minified = "var "
                   "_x=_class_private_field_loose_key(\"_x\"),_y=_class_private_field_loose_key(\"_"
                   "y\");class A{get(){return "
                   "_class_private_field_loose_base(this,_x)[_x]+_class_private_field_loose_base(A,"
                   "_y)[_y]}constructor(){Object.defineProperty(this,_x,{writable:true,value:1})}}"
                   "Object.defineProperty(A,_y,{writable:true,value:2});"},
      {.input = "class A { #x; inc(o) { this.#x++; o.#x += 2; [this.#x] = [1]; this.#x ||= 3; } }",
       .options = props,
       .readable = "var _x = _class_private_field_loose_key(\"_x\");\nclass A {\n    inc(o) {\n    "
                   "    _class_private_field_loose_base(this, _x)[_x]++;\n        "
                   "_class_private_field_loose_base(o, _x)[_x] += 2;\n        "
                   "[_class_private_field_loose_base(this, _x)[_x]] = [\n            1\n        "
                   "];\n        _class_private_field_loose_base(this, _x)[_x] ||= 3;\n    }\n    "
                   "constructor(){\n        Object.defineProperty(this, _x, {\n            "
                   "writable: true,\n            value: void 0\n        });\n    }\n}\n",
       .minified = "var _x=_class_private_field_loose_key(\"_x\");class "
                   "A{inc(o){_class_private_field_loose_base(this,_x)[_x]++;_class_private_field_"
                   "loose_base(o,_x)[_x]+=2;[_class_private_field_loose_base(this,_x)[_x]]=[1];_"
                   "class_private_field_loose_base(this,_x)[_x]||=3}constructor(){Object."
                   "defineProperty(this,_x,{writable:true,value:void 0})}}"},
      {.input = "class A { #m() {} static #s() {} get #a() { return 1; } set #a(v) {} "
                "run(o) { this.#m(); A.#s(); o.#a = this.#a; } }",
       .options = props,
       .readable =
           "var _m = _class_private_field_loose_key(\"_m\"), _s = "
           "_class_private_field_loose_key(\"_s\"), _a = "
           "_class_private_field_loose_key(\"_a\");\nclass A {\n    run(o) {\n        "
           "_class_private_field_loose_base(this, _m)[_m]();\n        "
           "_class_private_field_loose_base(A, _s)[_s]();\n        "
           "_class_private_field_loose_base(o, _a)[_a] = _class_private_field_loose_base(this, "
           "_a)[_a];\n    }\n    constructor(){\n        Object.defineProperty(this, _m, {\n       "
           "     value: m\n        });\n        Object.defineProperty(this, _a, {\n            "
           "get: get_a,\n            set: set_a\n        });\n    }\n}\nObject.defineProperty(A, "
           "_s, {\n    value: s\n});\nfunction m() {}\nfunction s() {}\nfunction get_a() {\n    "
           "return 1;\n}\nfunction set_a(v) {}\n",
       .minified =
           "var "
           "_m=_class_private_field_loose_key(\"_m\"),_s=_class_private_field_loose_key(\"_s\"),_a="
           "_class_private_field_loose_key(\"_a\");class "
           "A{run(o){_class_private_field_loose_base(this,_m)[_m]();_class_private_field_loose_"
           "base(A,_s)[_s]();_class_private_field_loose_base(o,_a)[_a]=_class_private_field_loose_"
           "base(this,_a)[_a]}constructor(){Object.defineProperty(this,_m,{value:m});Object."
           "defineProperty(this,_a,{get:get_a,set:set_a})}}Object.defineProperty(A,_s,{value:s});"
           "function m(){}function s(){}function get_a(){return 1}function set_a(v){}"},
      {.input = "class A { #x; static #s; static is(o) { return [#x in o, #s in o]; } }",
       .options = props,
       .readable =
           "var _x = _class_private_field_loose_key(\"_x\"), _s = "
           "_class_private_field_loose_key(\"_s\");\nclass A {\n    static is(o) {\n        return "
           "[\n            Object.prototype.hasOwnProperty.call(o, _x),\n            "
           "Object.prototype.hasOwnProperty.call(o, _s)\n        ];\n    }\n    constructor(){\n   "
           "     Object.defineProperty(this, _x, {\n            writable: true,\n            "
           "value: void 0\n        });\n    }\n}\nObject.defineProperty(A, _s, {\n    writable: "
           "true,\n    value: void 0\n});\n",
       .minified =
           "var "
           "_x=_class_private_field_loose_key(\"_x\"),_s=_class_private_field_loose_key(\"_s\");"
           "class A{static "
           "is(o){return[Object.prototype.hasOwnProperty.call(o,_x),Object.prototype."
           "hasOwnProperty.call(o,_s)]}constructor(){Object.defineProperty(this,_x,{writable:true,"
           "value:void 0})}}Object.defineProperty(A,_s,{writable:true,value:void 0});"},
  };
  // The descriptors carry the rules of each kind of member. A field has writable: true, a method
  // has just a value and so cannot be reassigned, and an accessor pair has get and set. Statics
  // are defined on A right after the class. The line for _s reads s before the text of function s,
  // which works because function declarations are hoisted. Here #s in o is a real own-property
  // test, the same as for an instance field, and it goes through Object.prototype so that an
  // object without its own or inherited hasOwnProperty can still be tested.
  ast::testing::run_pass_table(ast::testing::Harness{}, rows, make);
}

// Optional chains reaching private members, with and without the two
// assumptions that shape their tests.
TEST(ClassProperties, OptionalChainsOnPrivateMembers) {
  // The first two rows share one input and differ in the null test. By default it is o === null ||
  // o === void 0, because document.all is loosely equal to null without being null or undefined;
  // no_document_all permits the shorter o == null. A plain name such as o is tested directly,
  // while other values go into a temporary first. In o.#m?.() the temporary holds the method, so
  // the receiver o must be passed again through call. The trailing .y of this?.#x.y sits inside
  // the conditional, so it is skipped too when the chain stops early.
  const PassRow<ClassPropertiesConfig> rows[] = {
      {.input = "class A { #x; #m() {} f(o) { return [o?.#x, o?.#m(), o.#m?.(), this?.#x.y]; } }",
       .readable = "var _x = new WeakMap(), _m = new WeakSet(), _this, _this1;\nclass A {\n    "
                   "f(o) {\n        return [\n            o === null || o === void 0 ? void 0 : "
                   "_class_private_field_get(o, _x),\n            o === null || o === void 0 ? "
                   "void 0 : _class_private_method_get(o, _m, m).call(o),\n            (_this = "
                   "_class_private_method_get(o, _m, m)) === null || _this === void 0 ? void 0 : "
                   "_this.call(o),\n            (_this1 = this) === null || _this1 === void 0 ? "
                   "void 0 : _class_private_field_get(_this1, _x).y\n        ];\n    }\n    "
                   "constructor(){\n        _class_private_method_init(this, _m);\n        "
                   "_class_private_field_init(this, _x, {\n            writable: true,\n           "
                   " value: void 0\n        });\n    }\n}\nfunction m() {}\n",
       .minified =
           "var _x=new WeakMap,_m=new WeakSet,_this,_this1;class A{f(o){return[o===null||o===void "
           "0?void 0:_class_private_field_get(o,_x),o===null||o===void 0?void "
           "0:_class_private_method_get(o,_m,m).call(o),(_this=_class_private_method_get(o,_m,m))=="
           "=null||_this===void 0?void 0:_this.call(o),(_this1=this)===null||_this1===void 0?void "
           "0:_class_private_field_get(_this1,_x).y]}constructor(){_class_private_method_init(this,"
           "_m);_class_private_field_init(this,_x,{writable:true,value:void 0})}}function m(){}"},
      {.input = "class A { #x; #m() {} f(o) { return [o?.#x, o?.#m(), o.#m?.(), this?.#x.y]; } }",
       .options = {.no_document_all = true},
       .readable =
           "var _x = new WeakMap(), _m = new WeakSet(), _this, _this1;\nclass A {\n    f(o) {\n    "
           "    return [\n            o == null ? void 0 : _class_private_field_get(o, _x),\n      "
           "      o == null ? void 0 : _class_private_method_get(o, _m, m).call(o),\n            "
           "(_this = _class_private_method_get(o, _m, m)) == null ? void 0 : _this.call(o),\n      "
           "      (_this1 = this) == null ? void 0 : _class_private_field_get(_this1, _x).y\n      "
           "  ];\n    }\n    constructor(){\n        _class_private_method_init(this, _m);\n       "
           " _class_private_field_init(this, _x, {\n            writable: true,\n            "
           "value: void 0\n        });\n    }\n}\nfunction m() {}\n",
       .minified =
           "var _x=new WeakMap,_m=new WeakSet,_this,_this1;class A{f(o){return[o==null?void "
           "0:_class_private_field_get(o,_x),o==null?void "
           "0:_class_private_method_get(o,_m,m).call(o),(_this=_class_private_method_get(o,_m,m))=="
           "null?void 0:_this.call(o),(_this1=this)==null?void "
           "0:_class_private_field_get(_this1,_x).y]}constructor(){_class_private_method_init(this,"
           "_m);_class_private_field_init(this,_x,{writable:true,value:void 0})}}function m(){}"},
      {.input = "class A { #m() {} f(o) { return [this.#m?.(), o.p.#m?.(), g()?.#m()]; } }",
       .options = {.pure_getters = true},
       .readable =
           "var _m = new WeakSet(), _g;\nclass A {\n    f(o) {\n        return [\n            "
           "_class_private_method_get(this, _m, m) === null || _class_private_method_get(this, _m, "
           "m) === void 0 ? void 0 : _class_private_method_get(this, _m, m).call(this),\n          "
           "  _class_private_method_get(o.p, _m, m) === null || _class_private_method_get(o.p, _m, "
           "m) === void 0 ? void 0 : _class_private_method_get(o.p, _m, m).call(o.p),\n            "
           "(_g = g()) === null || _g === void 0 ? void 0 : _class_private_method_get(_g, _m, "
           "m).call(_g)\n        ];\n    }\n    constructor(){\n        "
           "_class_private_method_init(this, _m);\n    }\n}\nfunction m() {}\n",
       .minified =
           "var _m=new WeakSet,_g;class "
           "A{f(o){return[_class_private_method_get(this,_m,m)===null||_class_private_method_get("
           "this,_m,m)===void 0?void "
           "0:_class_private_method_get(this,_m,m).call(this),_class_private_method_get(o.p,_m,m)=="
           "=null||_class_private_method_get(o.p,_m,m)===void 0?void "
           "0:_class_private_method_get(o.p,_m,m).call(o.p),(_g=g())===null||_g===void 0?void "
           "0:_class_private_method_get(_g,_m,m).call(_g)]}constructor(){_class_private_method_"
           "init(this,_m)}}function m(){}"},
      {.input = "class A { #m() {} f(o) { return [this.#m?.(), o.p.#m?.(), g()?.#m()]; } }",
       .readable =
           "var _m = new WeakSet(), _this, _this1, _this2, _o_p, _g;\nclass A {\n    f(o) {\n      "
           "  return [\n            (_this = _class_private_method_get(_this1 = this, _m, m)) === "
           "null || _this === void 0 ? void 0 : _this.call(_this1),\n            (_this2 = "
           "_class_private_method_get(_o_p = o.p, _m, m)) === null || _this2 === void 0 ? void 0 : "
           "_this2.call(_o_p),\n            (_g = g()) === null || _g === void 0 ? void 0 : "
           "_class_private_method_get(_g, _m, m).call(_g)\n        ];\n    }\n    constructor(){\n "
           "       _class_private_method_init(this, _m);\n    }\n}\nfunction m() {}\n",
       .minified = "var _m=new WeakSet,_this,_this1,_this2,_o_p,_g;class "
                   "A{f(o){return[(_this=_class_private_method_get(_this1=this,_m,m))===null||_"
                   "this===void 0?void "
                   "0:_this.call(_this1),(_this2=_class_private_method_get(_o_p=o.p,_m,m))===null||"
                   "_this2===void 0?void 0:_this2.call(_o_p),(_g=g())===null||_g===void 0?void "
                   "0:_class_private_method_get(_g,_m,m).call(_g)]}constructor(){_class_private_"
                   "method_init(this,_m)}}function m(){}"},
      {.input = "class A { #x; f(o) { return o?.#x; } }",
       .options = {.private_fields_as_properties = true},
       .readable =
           "var _x = _class_private_field_loose_key(\"_x\");\nclass A {\n    f(o) {\n        "
           "return o === null || o === void 0 ? void 0 : _class_private_field_loose_base(o, "
           "_x)[_x];\n    }\n    constructor(){\n        Object.defineProperty(this, _x, {\n       "
           "     writable: true,\n            value: void 0\n        });\n    }\n}\n",
       .minified = "var _x=_class_private_field_loose_key(\"_x\");class A{f(o){return "
                   "o===null||o===void 0?void "
                   "0:_class_private_field_loose_base(o,_x)[_x]}constructor(){Object."
                   "defineProperty(this,_x,{writable:true,value:void 0})}}"},
      {.input = "class A { #t() { return 1; } f() { return this.#t`a${1}`; } }",
       .readable = "var _t = new WeakSet();\nclass A {\n    f() {\n        return "
                   "_class_private_method_get(this, _t, t).bind(this)`a${1}`;\n    }\n    "
                   "constructor(){\n        _class_private_method_init(this, _t);\n    "
                   "}\n}\nfunction t() {\n    return 1;\n}\n",
       .minified = "var _t=new WeakSet;class A{f(){return "
                   "_class_private_method_get(this,_t,t).bind(this)`a${1}`}constructor(){_class_"
                   "private_method_init(this,_t)}}function t(){return 1}"},
  };
  // The pure_getters row and the one after it share an input. With the option, o.p is repeated in
  // both tests, in the method lookup and as the receiver, four reads in all. Without it, _o_p =
  // o.p is stored once and _this2 holds the method. The call g() goes into _g in either case,
  // since running it twice could have effects. Temporaries take their names from the expression,
  // with a number added when the name is taken: _this, _this1, _this2. A private method used as a
  // template tag is bound with bind(this), because a tagged template has no place for an explicit
  // receiver.
  ast::testing::run_pass_table(ast::testing::Harness{}, rows, make);
}

}  // namespace
}  // namespace quarn::compat::es2022
