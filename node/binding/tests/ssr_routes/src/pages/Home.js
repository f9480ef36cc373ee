import { useLoader, useStaticLoader, createContainer } from '@app/runtime';

const fetchNews = () => Promise.resolve(['a', 'b']);

export function Home() {
  const news = useLoader(fetchNews);
  const config = useStaticLoader(async () => ({ title: 'Home' }));
  return { news, config };
}

export default createContainer({
  loader: fetchNews,
  staticLoader() {
    return { static: true };
  },
  component: Home,
});
