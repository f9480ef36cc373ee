// Typings of the quarn add-on.

/** What every compiling entry resolves to or returns. */
export interface Output {
  /** The compiled code; with inline source maps the map is appended to it. */
  code: string;
  /** The Source Map v3 JSON text, present only when a separate map was produced. */
  map?: string;
}

/**
 * Errors thrown or rejected by the add-on: `code` names the Node-API status
 * ("InvalidArg" for configuration errors, "GenericFailure" for failed
 * compilations, whose `message` is the rendered diagnostics).
 */
export interface QuarnError extends Error {
  code: string;
}

/**
 * A name function of `pluginImport`: called with one text, it answers the
 * path (a string, the empty string included) or nothing (`false`, `null`,
 * `undefined`). Any other answer, or an exception, fails the compilation of
 * the file ("functions of pluginImport replaceExpr can only strictly return
 * false or string", with ". Received: Number" and the like for other types).
 * It always runs on the JavaScript thread: directly inside `transformSync`;
 * for `transform` the worker waits while the call is queued to the JavaScript
 * thread, so the function must not wait for that `transform` itself. It is
 * called at most once per imported member and compiled file.
 */
export type PluginImportNameFn = (name: string) => string | false | null | undefined;

/** The style import of each member; the first key given decides: customTpl, customFn, styleLibraryDirectory, css, bool. */
export interface PluginImportStyle {
  /** `<libraryName>/<styleLibraryDirectory>/<member in kebab case>`. */
  styleLibraryDirectory?: string | null;
  /** Called with the member's path (not its name). */
  customFn?: PluginImportNameFn | null;
  /** A template rendered with `member` set to the member's path. */
  customTpl?: string | null;
  /** `<member path>/style/css`; the value is not read. */
  css?: string | null;
  /** true: `<member path>/style`; false: no style import. */
  bool?: boolean | null;
}

export interface PluginImportItem {
  libraryName: string;
  libraryDirectory?: string | null;
  /** The member's path from its exported name; nothing keeps the member in the original import. Unused when `customNameTpl` is given. */
  customNameFn?: PluginImportNameFn | null;
  /** A template of the member's path, `member` set to its exported name (helpers kebabCase, upperCase, lowerCase). */
  customNameTpl?: string | null;
  /** The style path from the member's exported name; takes the place of `style`. Unused when `customStyleNameTpl` is given. */
  customStyleNameFn?: PluginImportNameFn | null;
  /** A template of the style path, `member` set to the exported name; takes the place of `style`. */
  customStyleNameTpl?: string | null;
  style?: PluginImportStyle | null;
  camelToDashComponentName?: boolean | null;
  transformToDefaultImport?: boolean | null;
  ignoreEsComponent?: string[] | null;
  ignoreStyleComponent?: string[] | null;
}

export interface ModularizeImportsPackage {
  transform: string;
  preventFullImport: boolean;
  skipDefaultConversion: boolean;
}

export interface RemovePropTypesOptions {
  mode?: 'remove' | 'wrap' | 'unsafe-wrap' | string | null;
  removeImport?: boolean | null;
  ignoreFilenames?: string[] | null;
  additionalLibraries?: string[] | null;
  classNameMatchers?: string[] | null;
}

export interface ReactUtilsOptions {
  autoImportReact?: boolean | null;
  removeEffect?: boolean | null;
  removePropTypes?: RemovePropTypesOptions | null;
}

export interface LockCorejsVersionOptions {
  corejs: string;
  quarnHelpers: string;
}

export interface LodashOptions {
  cwd?: string | null;
  ids?: string[] | null;
}

export interface SsrLoaderIdOptions {
  runtimePackageName: string;
  functionUseLoaderName?: string | null;
  functionUseStaticLoaderName?: string | null;
  functionCreateContainerName?: string | null;
}

export interface ConfigRoutesOptions {
  lazy?: boolean | null;
}

/** The options of the build tool's plugins; `undefined` and `null` mean absent. */
export interface Extensions {
  modularizeImports?: Record<string, ModularizeImportsPackage | null | undefined> | null;
  pluginImport?: PluginImportItem[] | null;
  reactUtils?: ReactUtilsOptions | null;
  lockCorejsVersion?: LockCorejsVersionOptions | null;
  /** A JSON text of emotion options. */
  emotion?: string | null;
  /** A JSON text of styled-components options. */
  styledComponents?: string | null;
  styledJsx?: boolean | null;
  lodash?: LodashOptions | null;
  ssrLoaderId?: SsrLoaderIdOptions | null;
  configRoutes?: ConfigRoutesOptions | null;
  loadableComponents?: boolean | null;
}

export interface BindingConfig {
  /** The compiler options as one JSON text (the schema of `.quarnrc` files). */
  quarn: string;
  extensions: Extensions;
}

export class Compiler {
  /** Reads and converts the configuration once; its errors are thrown here. */
  constructor(config: BindingConfig);
  /** The key of this compiler's entry in the process-wide registry. */
  id: number;
  /** Compiles one file on a worker thread. */
  transform(filename: string, code: string, map?: string | null): Promise<Output>;
  /** Compiles one file on the calling thread. */
  transformSync(filename: string, code: string, map?: string | null): Output;
  /** Drops the compiler's entry; later calls with its id fail. */
  release(): void;
}

export interface MinifyCssOptions {
  /** A Source Map v3 of the output (default true). */
  sourceMap?: boolean | null;
  /** Read, default true; the CSS map carries no sources content. */
  inlineSourceContent?: boolean | null;
}

/** Parses, minifies and prints one stylesheet on a worker thread. */
export function minifyCss(filename: string, code: string, options: MinifyCssOptions): Promise<Output>;
/** Parses, minifies and prints one stylesheet on the calling thread. */
export function minifyCssSync(filename: string, code: string, options: MinifyCssOptions): Output;

/**
 * Minifies one JavaScript file on a worker thread: `options` is the JSON text
 * of the minifier options (`compress`, `mangle`, `format`, `ecma`, `module`,
 * `sourceMap` ...), `sourceMap`, when given, the JSON text of the source-map
 * options (it turns maps on). Errors carry the rendered diagnostics.
 */
export function minify(options: string, filename: string, code: string, sourceMap?: string | null): Promise<Output>;
/** `minify` on the calling thread. */
export function minifySync(options: string, filename: string, code: string, sourceMap?: string | null): Output;
