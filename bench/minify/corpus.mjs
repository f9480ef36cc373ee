// The real packages the minifier is measured on, relative to node_modules.
export const corpus = [
  'react-dom/cjs/react-dom.development.js',
  'lodash/lodash.js',
  'three/build/three.cjs',
  'd3/dist/d3.js',
  'vue/dist/vue.global.js',
  'moment/moment.js',
  'typescript/lib/typescript.js',
];
