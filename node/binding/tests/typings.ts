// Type-checked against index.d.ts (never run): the exports as a build tool uses them.
import {
  Compiler,
  minify,
  minifyCss,
  minifyCssSync,
  minifySync,
  type Output,
  type PluginImportNameFn,
  type QuarnError,
} from '../../..';

const styleName: PluginImportNameFn = (name) => (name === 'Icon' ? false : `antd/es/${name}/style`);

const compiler = new Compiler({
  quarn: JSON.stringify({ sourceMaps: true }),
  extensions: {
    pluginImport: [
      { libraryName: 'antd', customNameFn: (name) => `antd/es/${name}`, style: { bool: true } },
      { libraryName: 'ui', customStyleNameFn: styleName, style: { customFn: (path) => (path ? null : undefined) } },
    ],
    lodash: { cwd: '.', ids: ['lodash-es'] },
    lockCorejsVersion: { corejs: '/c', quarnHelpers: '/h' },
    modularizeImports: { lodash: { transform: 'lodash/{{member}}', preventFullImport: true, skipDefaultConversion: false } },
    reactUtils: { removePropTypes: { mode: 'wrap', removeImport: false } },
    ssrLoaderId: { runtimePackageName: 'r' },
    styledJsx: null,
  },
});
const sync: Output = compiler.transformSync('a.ts', 'let a: number = 1;', null);
const map: string | undefined = sync.map;
const later: Promise<Output> = compiler.transform('a.ts', 'let a = 1;');
const id: number = compiler.id;
compiler.id = id;
compiler.release();
later.catch((e: QuarnError) => e.code);
void map;

// @ts-expect-error: `quarn` is required
new Compiler({ extensions: {} });
// @ts-expect-error: the file name is a string
compiler.transformSync(5, "x");

const css: Output = minifyCssSync('a.css', 'a{color:red}', { sourceMap: false });
const cssLater: Promise<Output> = minifyCss('a.css', 'a{}', {});
void css;
void cssLater;
// @ts-expect-error: the options object is required
minifyCssSync('a.css', 'a{}');

const js: Output = minifySync('{"mangle":true}', 'a.js', 'var a = 1;');
const jsLater: Promise<Output> = minify('{}', 'a.js', 'var a;', '{}');
void js;
void jsLater;
// @ts-expect-error: the options are JSON text
minifySync({ mangle: true }, 'a.js', 'var a;');
