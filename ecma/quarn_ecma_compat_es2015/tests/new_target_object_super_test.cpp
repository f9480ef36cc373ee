// new.target by the function around it, and super in object-literal methods.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2015/new_target.h"
#include "quarn/ecma/compat/es2015/object_super.h"
#include "quarn/ecma/testing/harness.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using testing::InHelperRecord;

TEST(NewTarget, Table) {
  const PassRow<> rows[] = {
      {.input = "function F() { if (!new.target) throw 1; }",
       .readable = "function F() {\n    if (!(this instanceof F ? this.constructor : void 0)) "
                   "throw 1;\n}\n",
       .minified = "function F(){if(!(this instanceof F?this.constructor:void 0))throw 1}"},
      {.input = "var g = function () { return new.target; };",
       .readable = "var g = function _target() {\n    return this instanceof _target ? "
                   "this.constructor : void 0;\n};\n",
       .minified =
           "var g=function _target(){return this instanceof _target?this.constructor:void 0};"},
      {.input = "function f() { return 1; } var h = function () {};",
       .readable = "function f() {\n    return 1;\n}\nvar h = function() {};\n",
       .minified = "function f(){return 1}var h=function(){};"},
      {.input = "class A { constructor() { this.t = new.target; } m() { return new.target; } get "
                "g() { return new.target; } }",
       .readable =
           "class A {\n    constructor(){\n        this.t = this.constructor;\n    }\n    m() {\n  "
           "      return void 0;\n    }\n    get g() {\n        return void 0;\n    }\n}\n",
       .minified = "class A{constructor(){this.t=this.constructor}m(){return void 0}get g(){return "
                   "void 0}}"},
      {.input = "({ m() { return new.target; }, get g() { return new.target; }, set s(v) { "
                "new.target; } });",
       .readable = "({\n    m () {\n        return void 0;\n    },\n    get g () {\n        return "
                   "void 0;\n    },\n    set s (v){\n        void 0;\n    }\n});\n",
       .minified = "({m(){return void 0},get g(){return void 0},set s(v){void 0}});"},
      {.input = "class A { constructor() { const f = () => new.target; } }",
       .readable =
           "class A {\n    constructor(){\n        const f = ()=>this.constructor;\n    }\n}\n",
       .minified = "class A{constructor(){const f=()=>this.constructor}}"},
      {.input = "function F() { function G() { return new.target; } return () => new.target; }",
       .readable = "function F() {\n    function G() {\n        return this instanceof G ? "
                   "this.constructor : void 0;\n    }\n    return ()=>this instanceof F ? "
                   "this.constructor : void 0;\n}\n",
       .minified = "function F(){function G(){return this instanceof G?this.constructor:void "
                   "0}return()=>this instanceof F?this.constructor:void 0}"},
      {.input = "import.meta;", .readable = "import.meta;\n", .minified = "import.meta;"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return InHelperRecord<NewTargetLowering, true>(new_target());
  });
}

TEST(ObjectSuper, Table) {
  const PassRow<> rows[] = {
      {.input = "const o = { m() { return super.x; } };",
       .readable = "var _obj;\nconst o = _obj = {\n    m () {\n        return "
                   "_get(_get_prototype_of(_obj), \"x\", this);\n    }\n};\n",
       .minified = "var _obj;const o=_obj={m(){return _get(_get_prototype_of(_obj),\"x\",this)}};"},
      {.input = "const o = { m() { return 1; } };",
       .readable = "const o = {\n    m () {\n        return 1;\n    }\n};\n",
       .minified = "const o={m(){return 1}};"},
      {.input = "const o = { a() { return super.a(); }, b() { return super.b(...arguments); }, c() "
                "{ return super.c(arguments); } };",
       .readable = "var _obj;\nconst o = _obj = {\n    a () {\n        return "
                   "_get(_get_prototype_of(_obj), \"a\", this).call(this);\n    },\n    b () {\n   "
                   "     return _get(_get_prototype_of(_obj), \"b\", this).apply(this, "
                   "arguments);\n    },\n    c () {\n        return _get(_get_prototype_of(_obj), "
                   "\"c\", this).call(this, arguments);\n    }\n};\n",
       .minified = "var _obj;const o=_obj={a(){return "
                   "_get(_get_prototype_of(_obj),\"a\",this).call(this)},b(){return "
                   "_get(_get_prototype_of(_obj),\"b\",this).apply(this,arguments)},c(){return "
                   "_get(_get_prototype_of(_obj),\"c\",this).call(this,arguments)}};"},
      {.input = "const o = { m() { super.x = v; super.x += v; super[k] *= v; } };",
       .readable = "var _obj;\nconst o = _obj = {\n    m () {\n        var _v;\n        "
                   "_set(_get_prototype_of(_obj), \"x\", v, this, true);\n        "
                   "_set(_get_prototype_of(_obj), \"x\", _get(_get_prototype_of(_obj), \"x\", "
                   "this) + v, this, true);\n        _set(_get_prototype_of(_obj), _v = k, "
                   "_get(_get_prototype_of(_obj), _v, this) * v, this, true);\n    }\n};\n",
       .minified = "var _obj;const o=_obj={m(){var "
                   "_v;_set(_get_prototype_of(_obj),\"x\",v,this,true);_set(_get_prototype_of(_obj)"
                   ",\"x\",_get(_get_prototype_of(_obj),\"x\",this)+v,this,true);_set(_get_"
                   "prototype_of(_obj),_v=k,_get(_get_prototype_of(_obj),_v,this)*v,this,true)}};"},
      {.input = "const o = { m() { ++super.x; super.x--; } };",
       .readable =
           "var _obj;\nconst o = _obj = {\n    m () {\n        var _super;\n        "
           "_set(_get_prototype_of(_obj), \"x\", +_get(_get_prototype_of(_obj), \"x\", this) + 1, "
           "this, true);\n        _set(_get_prototype_of(_obj), \"x\", (_super = "
           "+_get(_get_prototype_of(_obj), \"x\", this)) - 1, this, true), _super;\n    }\n};\n",
       .minified = "var _obj;const o=_obj={m(){var "
                   "_super;_set(_get_prototype_of(_obj),\"x\",+_get(_get_prototype_of(_obj),\"x\","
                   "this)+1,this,true);_set(_get_prototype_of(_obj),\"x\",(_super=+_get(_get_"
                   "prototype_of(_obj),\"x\",this))-1,this,true),_super}};"},
      {.input = "const a = { m() { return super.x; } }, b = { n() { return super.y; } };",
       .readable = "var _obj, _obj1;\nconst a = _obj = {\n    m () {\n        return "
                   "_get(_get_prototype_of(_obj), \"x\", this);\n    }\n}, b = _obj1 = {\n    n () "
                   "{\n        return _get(_get_prototype_of(_obj1), \"y\", this);\n    }\n};\n",
       .minified = "var _obj,_obj1;const a=_obj={m(){return "
                   "_get(_get_prototype_of(_obj),\"x\",this)}},b=_obj1={n(){return "
                   "_get(_get_prototype_of(_obj1),\"y\",this)}};"},
      {.input = "const o = { m() { return { n() { return super.y; }, f: () => super.x }; } };",
       .readable = "var _obj;\nconst o = _obj = {\n    m () {\n        var _obj1;\n        return "
                   "_obj1 = {\n            n () {\n                return "
                   "_get(_get_prototype_of(_obj1), \"y\", this);\n            },\n            f: "
                   "()=>_get(_get_prototype_of(_obj), \"x\", this)\n        };\n    }\n};\n",
       .minified = "var _obj;const o=_obj={m(){var _obj1;return _obj1={n(){return "
                   "_get(_get_prototype_of(_obj1),\"y\",this)},f:()=>_get(_get_prototype_of(_obj),"
                   "\"x\",this)}}};"},
      {.input = "function f() { return { m() { return super.x; } }; }",
       .readable = "function f() {\n    var _obj;\n    return _obj = {\n        m () {\n           "
                   " return _get(_get_prototype_of(_obj), \"x\", this);\n        }\n    };\n}\n",
       .minified = "function f(){var _obj;return _obj={m(){return "
                   "_get(_get_prototype_of(_obj),\"x\",this)}}}"},
      {.input = "\"use strict\";\nconst o = { m() { return super.x; } };",
       .readable = "\"use strict\";\nvar _obj;\nconst o = _obj = {\n    m () {\n        return "
                   "_get(_get_prototype_of(_obj), \"x\", this);\n    }\n};\n",
       .minified = "\"use strict\";var _obj;const o=_obj={m(){return "
                   "_get(_get_prototype_of(_obj),\"x\",this)}};"},
      {.input = "const o = { get g() { return super.g; }, set s(v) { super.s = v; } };",
       .readable = "var _obj;\nconst o = _obj = {\n    get g () {\n        return "
                   "_get(_get_prototype_of(_obj), \"g\", this);\n    },\n    set s (v){\n        "
                   "_set(_get_prototype_of(_obj), \"s\", v, this, true);\n    }\n};\n",
       .minified =
           "var _obj;const o=_obj={get g(){return _get(_get_prototype_of(_obj),\"g\",this)},set "
           "s(v){_set(_get_prototype_of(_obj),\"s\",v,this,true)}};"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return InHelperRecord<ObjectSuperPass>(object_super());
  });
}

}  // namespace
}  // namespace quarn::compat::es2015
