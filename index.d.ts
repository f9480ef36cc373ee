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

export interface PluginImportStyle {
  styleLibraryDirectory?: string | null;
  customFn?: ((name: string) => string | false | null | undefined) | null;
  customTpl?: string | null;
  css?: string | null;
  bool?: boolean | null;
}

export interface PluginImportItem {
  libraryName: string;
  libraryDirectory?: string | null;
  customNameFn?: ((name: string) => string | false | null | undefined) | null;
  customNameTpl?: string | null;
  customStyleNameFn?: ((name: string) => string | false | null | undefined) | null;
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
