import React from 'react';
import loadable, { lazy } from '@loadable/component';

// The forms the build tool meets: a plain path, a computed one, a named
// chunk, a library and a React.lazy-style component.
export const Home = loadable(() => import('./pages/Home.js'));
export const Page = loadable((props) => import(`./pages/${props.page}.js`));
export const Admin = loadable(() => import(/* webpackChunkName: "admin" */ './pages/Admin.js'));
export const Lib = loadable.lib(() => import('./lib.js'));
export const LazyHome = lazy(() => import('./pages/Home.js'));

export function App({ page }) {
  return (
    <div>
      <Home />
      <Page page={page} who="us" />
      <Admin />
    </div>
  );
}
