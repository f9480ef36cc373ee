// What every helper text must be: ES5 scripts that declare their helper, call
// only helpers of their list and need no global beyond the standard library.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import path from "node:path";
import test from "node:test";
import vm from "node:vm";

import { byName, calls, closure, inlineText, repoRoot, table, texts } from "./helpers.mjs";

let ts;
try {
  ts = createRequire(path.join(repoRoot, "package.json"))("typescript");
} catch {
  ts = null;
}
const K = ts ? ts.SyntaxKind : {};
const skip = ts ? false : "the typescript package is not installed (scripts/setup)";

function parse(name, text) {
  return ts.createSourceFile(name + ".js", text, ts.ScriptTarget.ES5, true, ts.ScriptKind.JS);
}

function walk(node, fn) {
  fn(node);
  ts.forEachChild(node, (child) => walk(child, fn));
}

// Syntax newer than ES5 that no text may use (templates only where allowed).
function newerSyntax(sf, allowTemplates) {
  const found = [];
  walk(sf, (n) => {
    const bad =
      n.kind === K.ArrowFunction ||
      n.kind === K.ClassDeclaration ||
      n.kind === K.ClassExpression ||
      n.kind === K.SpreadElement ||
      n.kind === K.SpreadAssignment ||
      n.kind === K.ObjectBindingPattern ||
      n.kind === K.ArrayBindingPattern ||
      n.kind === K.ForOfStatement ||
      n.kind === K.ShorthandPropertyAssignment ||
      n.kind === K.ComputedPropertyName ||
      n.kind === K.YieldExpression ||
      n.kind === K.AwaitExpression ||
      n.kind === K.MetaProperty ||
      n.kind === K.QuestionDotToken ||
      (n.kind === K.MethodDeclaration && n.parent.kind === K.ObjectLiteralExpression) ||
      (n.kind === K.Parameter && (n.initializer || n.dotDotDotToken)) ||
      (n.kind === K.VariableDeclarationList && n.flags & (ts.NodeFlags.Let | ts.NodeFlags.Const)) ||
      ((n.kind === K.FunctionDeclaration || n.kind === K.FunctionExpression) &&
        (n.asteriskToken || n.modifiers?.length)) ||
      (n.kind === K.BinaryExpression &&
        [K.AsteriskAsteriskToken, K.QuestionQuestionToken, K.AsteriskAsteriskEqualsToken].includes(
          n.operatorToken.kind
        )) ||
      (!allowTemplates && (n.kind === K.TemplateExpression || n.kind === K.NoSubstitutionTemplateLiteral));
    if (bad) found.push(K[n.kind] + " at " + sf.getLineAndCharacterOfPosition(n.getStart()).line);
  });
  return found;
}

// Top-level function and variable names of a text.
function topLevelNames(sf) {
  const names = [];
  for (const s of sf.statements) {
    if (s.kind === K.FunctionDeclaration) names.push(s.name.text);
    if (s.kind === K.VariableStatement) for (const d of s.declarationList.declarations) names.push(d.name.text);
  }
  return names;
}

// Names read or written that no function, parameter, variable or catch clause
// of the text declares: the globals it needs.
function freeNames(sf) {
  const declared = new Set();
  const used = new Set();
  walk(sf, (n) => {
    if (n.kind !== K.Identifier) return;
    const p = n.parent;
    const isDecl =
      ((p.kind === K.FunctionDeclaration || p.kind === K.FunctionExpression || p.kind === K.Parameter ||
        p.kind === K.VariableDeclaration) && p.name === n) ||
      (p.kind === K.CatchClause && p.variableDeclaration?.name === n);
    const isName =
      (p.kind === K.PropertyAccessExpression && p.name === n) ||
      ((p.kind === K.PropertyAssignment || p.kind === K.GetAccessor || p.kind === K.SetAccessor) && p.name === n) ||
      p.kind === K.LabeledStatement || p.kind === K.BreakStatement || p.kind === K.ContinueStatement;
    if (isDecl) declared.add(n.text);
    else if (!isName) used.add(n.text);
  });
  return [...used].filter((n) => !declared.has(n));
}

// The standard built-ins the texts may use. Anything else (process, require,
// window, a helper left out of a list) would fail when a copy runs alone.
const allowedGlobals = new Set([
  "Array", "Boolean", "Error", "Function", "Map", "Number", "Object", "Promise", "Reflect",
  "ReferenceError", "Set", "String", "SuppressedError", "Symbol", "TypeError", "WeakMap", "arguments",
]);

test("every text is an ES5 script that declares its helper", { skip }, () => {
  const owners = new Map();
  for (const { name } of table) {
    const sf = parse(name, texts.get(name));
    assert.deepEqual(sf.parseDiagnostics, [], name);
    const templates = name === "using" || name === "using_ctx";
    assert.deepEqual(newerSyntax(sf, templates), [], name);
    const names = topLevelNames(sf);
    assert.ok(names.includes("_" + name), `${name} declares _${name}`);
    for (const n of names) {
      assert.ok(!owners.has(n), `${n} is declared by ${owners.get(n)} and ${name}`);
      owners.set(n, name);
    }
    // Both as a sloppy and as a strict script.
    new vm.Script(texts.get(name), { filename: name + ".js" });
    new vm.Script('"use strict";\n' + texts.get(name), { filename: name + ".js" });
  }
  assert.equal(table.length, 101);
});

test("each list of the table is the closure of the calls in the texts", { skip }, () => {
  for (const entry of table) {
    if (!entry.requestable) continue;
    const reach = new Set();
    const todo = [...calls(entry.name)];
    while (todo.length) {
      const n = todo.pop();
      if (n === entry.name || reach.has(n)) continue;
      reach.add(n);
      todo.push(...calls(n));
    }
    assert.deepEqual(new Set(entry.deps), reach, entry.name);
  }
});

test("every helper copied with what it needs uses no other global", { skip }, () => {
  for (const { name } of table) {
    const text = inlineText([name]);
    const free = freeNames(parse(name, text)).filter((n) => !allowedGlobals.has(n));
    assert.deepEqual(free, [], `${name} with ${closure(name).join(", ")}`);
    // Defining the copies alone runs without a reference error.
    new Function('"use strict";\n' + text)();
  }
});

test("_type_of starts with its marker directive", { skip }, () => {
  const sf = parse("type_of", texts.get("type_of"));
  const fn = sf.statements.find((s) => s.kind === K.FunctionDeclaration && s.name.text === "_type_of");
  const first = fn.body.statements[0];
  assert.equal(first.expression.text, "@quarn/helpers - typeof");
});

test("the table names the helpers the texts expect", { skip }, () => {
  assert.equal(byName.get("update").index, 78);
  assert.equal(byName.get("type_of").index, 79);
  assert.equal(table.filter((e) => e.requestable).length, 63);
});
