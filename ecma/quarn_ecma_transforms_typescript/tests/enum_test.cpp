// Enums: member values, reverse mappings, const enums and inlining.

#include <string>

#include <gtest/gtest.h>

#include "ts_run.h"

namespace quarn::transforms::typescript::testing {
namespace {

// Members without an initialiser count up from the one before, so X = 10 makes Y 11. After a
// string there is no number to go on from, and Y becomes `void 0`. Known operands are folded: in
// F, 1 << 2 gives 4, 4 | 1 gives 5 and 'p' + A gives "p4". Numeric and unknown members also get
// the reverse entry from value to name; members known to be strings get the forward one alone.
TEST(Enum, MemberValues) {
  const Row rows[] = {
      {"enum E { A, B, X = 10, Y }",
       "var E;(function(E){E[E[\"A\"]=0]=\"A\";E[E[\"B\"]=1]=\"B\";E[E[\"X\"]=10]=\"X\";"
       "E[E[\"Y\"]=11]=\"Y\"})(E||(E={}));"},
      {"enum S { X = 'x', Y }",
       "var S;(function(S){S[\"X\"]=\"x\";S[S[\"Y\"]=void 0]=\"Y\"})(S||(S={}));"},
      {"enum F { A = 1 << 2, B = A | 1, T = 'p' + A }",
       "var F;(function(F){F[F[\"A\"]=4]=\"A\";F[F[\"B\"]=5]=\"B\";F[\"T\"]=\"p4\"})(F||(F={}));"},
      // A member of unknown value is read, never recomputed.
      {"enum G { A = foo(), B = A, C = A + 1 }",
       "var G;(function(G){G[G[\"A\"]=foo()]=\"A\";G[G[\"B\"]=G.A]=\"B\";"
       "G[G[\"C\"]=G.A+1]=\"C\"})(G||(G={}));"},
      {"enum X { A = f() } enum Y { B = X.A }",
       "var X;(function(X){X[X[\"A\"]=f()]=\"A\"})(X||(X={}));var Y;(function(Y){Y[Y[\"B\"]=X."
       "A]=\"B\"})(Y||(Y={}));"},
      {"enum J { A = foo(), B = q }",
       "var J;(function(J){J[J[\"A\"]=foo()]=\"A\";J[J[\"B\"]=q]=\"B\"})(J||(J={}));"},
      {"enum H { A = -Infinity, B = NaN, C = -(1 / 0) }",
       "var H;(function(H){H[H[\"A\"]=-Infinity]=\"A\";H[H[\"B\"]=NaN]=\"B\";"
       "H[H[\"C\"]=-Infinity]=\"C\"})(H||(H={}));"},
      {"enum T { A = `a${1}b`, B = `${A}-${2 ** 3}`, C = ~5, D = -7 % 3, E = 7 >>> 1 }",
       "var T;(function(T){T[\"A\"]=\"a1b\";T[\"B\"]=\"a1b-8\";T[T[\"C\"]=-6]=\"C\";"
       "T[T[\"D\"]=-1]=\"D\";T[T[\"E\"]=3]=\"E\"})(T||(T={}));"},
      {"enum P { A = (1 + x) * 2 }", "var P;(function(P){P[P[\"A\"]=(1+x)*2]=\"A\"})(P||(P={}));"},
      {"enum Q { 'a b' = 1, c = Q['a b'] + 1 }",
       "var Q;(function(Q){Q[Q[\"a b\"]=1]=\"a b\";Q[Q[\"c\"]=2]=\"c\"})(Q||(Q={}));"},
  };
  // Rows carry no names, so the input is the failure message. The whole printed text is compared,
  // spacing and quotes included.
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

// The parameter shadows the global, so the initialiser has to stay a plain reference that finds
// the parameter at run time. An enum inside a function is declared with `let`.
TEST(Enum, LocalNaNIsNotTheGlobal) {
  EXPECT_EQ(run_ts("function f(NaN: number) { enum H { B = NaN } }").code,
            "function f(NaN){let H;(function(H){H[H[\"B\"]=NaN]=\"B\"})(H||(H={}))}");
}

// A const enum loses each member whose value is known: K shrinks to `var K;`, while M keeps B
// because f() must still run. Reads of known members become literals, but assignment targets stay,
// since `0=5` is no JavaScript. Negative values need parentheses: `-1**2` is a syntax error and
// `-1.toFixed()` does not parse. A parameter named E hides the enum, so its `E.A` is left alone.
TEST(Enum, ConstEnumsAndInlining) {
  const Row rows[] = {
      // The merge declaration stays when the const enum goes.
      {"const enum K { A = 1 } x = K.A;", "var K;x=1;"},
      {"export const enum K { A = 1 } x = K.A;",
       "export var K;(function(K){K[K[\"A\"]=1]=\"A\"})(K||(K={}));x=1;"},
      {"const enum M { A = 1, B = f() } x = M.A; y = M.B;",
       "var M;(function(M){M[M[\"B\"]=f()]=\"B\"})(M||(M={}));x=1;y=M.B;"},
      {"enum E { A } x = E.A; E.A = 5; E.A++; [E.A] = [1]; y = E['A'] + E[`A`];",
       "var E;(function(E){E[E[\"A\"]=0]=\"A\"})(E||(E={}));x=0;E.A=5;E.A++;[E.A]=[1];y=0+0;"},
      {"enum S { X = 'x' } f(S.X, S.Y);",
       "var S;(function(S){S[\"X\"]=\"x\"})(S||(S={}));f(\"x\",S.Y);"},
      {"enum N { A = -1, B = -Infinity } x = N.A.toFixed(); y = N.A ** 2; z = N.B;",
       "var N;(function(N){N[N[\"A\"]=-1]=\"A\";N[N[\"B\"]=-Infinity]=\"B\"})(N||(N={}));"
       "x=(-1).toFixed();y=(-1)**2;z=-Infinity;"},
      {"enum E { A } function f(E: any) { return E.A; }",
       "var E;(function(E){E[E[\"A\"]=0]=\"A\"})(E||(E={}));function f(E){return E.A}"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
  // Reads are found among few enums and among many alike.
  for (int count : {3, 12}) {
    std::string input, expected, reads, values;
    // With a count of 3 the reads are K0.A, K1.A and K2.A, and the output is `var K0;var K1;var
    // K2;x=[0,1,2,y.A];`.
    for (int i = 0; i < count; ++i) {
      std::string name = "K" + std::to_string(i), n = std::to_string(i);
      input += "const enum " + name + " { A = " + n + " } ";
      expected += "var " + name + ";";
      reads += (i ? ", " : "") + name + ".A";
      values += (i ? "," : "") + n;
    }
    // `y.A` shares the member name but `y` is no enum, so it must survive.
    EXPECT_EQ(run_ts(input + "x = [" + reads + ", y.A];").code,
              expected + "x=[" + values + ",y.A];")
        << count;
  }
  TsOptions verbatim;
  // Under verbatim imports the const enum keeps its full body, yet its reads are still inlined.
  verbatim.config.verbatim_imports = true;
  EXPECT_EQ(run_ts("const enum K { A = 1 } x = K.A;", verbatim).code,
            "var K;(function(K){K[K[\"A\"]=1]=\"A\"})(K||(K={}));x=1;");
}

// Reads are inlined wherever an expression or statement holds them, and left
// where they are written.
TEST(Enum, InliningReachesEveryPlace) {
  const std::string decl = "const enum K { A = 1 } ";
  // Defaults inside patterns, such as `b = K.A`, are reads and become 1. The pattern targets
  // themselves are writes: in `[K.A] = [K.A]` just the right side changes.
  const Row rows[] = {
      {"f(K.A)(K.A, ...K.A); (K.A); !K.A; c ? K.A : K.A; (K.A, K.A); `${K.A}`; [K.A, , ...K.A];",
       "f(1)(1,...1);1;!1;c?1:1;1,1;`${1}`;[1,,...1];"},
      {"async function g() { await K.A; if (K.A) { return K.A; } else if (x) y = K.A; }",
       "async function g(){await 1;if(1){return 1}else if(x)y=1}"},
      {"let a = K.A, { b = K.A, ...c } = o, [d = K.A] = p; for (const e of K.A) { K.A; }",
       "let a=1,{b=1,...c}=o,[d=1]=p;for(const e of 1){1}"},
      {"K.A = f(K.A); ({ k: K.A } = o); [K.A] = [K.A]; K.A++;",
       "K.A=f(1);({k:K.A}=o);[K.A]=[1];K.A++;"},
  };
  // The shared declaration always prints as `var K;`, so the rows list only what follows it.
  for (const Row& r : rows)
    EXPECT_EQ(run_ts(decl + r.input).code, "var K;" + std::string(r.expected)) << r.input;
  TsOptions tsx;
  // JSX parses only with this set. Inlined numbers keep their braces, as `b=1` is not a valid
  // attribute.
  tsx.tsx = true;
  EXPECT_EQ(
      run_ts(decl + "x = <a b={K.A} {...K.A}>{K.A}<>{K.A}</><c d={<e f={K.A} />} /></a>;", tsx)
          .code,
      "var K;x=<a b={1} {...1}>{1}<>{1}</><c d={<e f={1}/>}/></a>;");
}

// The second block sees the members of the first: A is 0, so B = A + 1 folds to 1 and C follows as
// 2. `var E` is printed once, and both blocks fill the same object through `E||(E={})`.
TEST(Enum, DeclarationMerging) {
  EXPECT_EQ(run_ts("enum E { A } enum E { B = A + 1, C }").code,
            "var E;(function(E){E[E[\"A\"]=0]=\"A\"})(E||(E={}));(function(E){E[E[\"B\"]=1]=\"B\";"
            "E[E[\"C\"]=2]=\"C\"})(E||(E={}));");
}

// The body stays because importers may read the object at run time.
TEST(Enum, ExportedThroughAList) {
  // Listed in `export {}`, a const enum is not removable.
  EXPECT_EQ(run_ts("const enum E { A } export { E };").code,
            "var E;(function(E){E[E[\"A\"]=0]=\"A\"})(E||(E={}));export{E};");
}

}  // namespace
}  // namespace quarn::transforms::typescript::testing
