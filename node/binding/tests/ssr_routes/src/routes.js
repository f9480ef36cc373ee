export const routes = [
  { path: '/', component: './pages/Home.js', exact: true },
  { path: '/user', component: './pages/User.js', children: [{ path: ':id', component: './pages/User.js' }] },
];
