import * as E from '@emotion/react';
import styled from '@emotion/styled';

const fade = E.keyframes`from { opacity: 0; } to { opacity: 1; }`;
class Menu {
  static item = E.css({ listStyle: 'none', animation: `${fade} 2s` });
  static link() {
    return E.css`text-decoration: none;`;
  }
}
const List = styled.ul`
  padding: 0;
  li { display: inline; }
`;
const Link = styled('a')`color: ${(p) => (p.active ? 'red' : 'gray')};`;

export default function App() {
  return (
    <nav>
      <E.Global styles={{ html: { fontSize: 14 } }} />
      <List>
        <li css={Menu.item}><Link active href="#a">a</Link></li>
        <li css={Menu.link()}><Link href="#b">b</Link></li>
      </List>
    </nav>
  );
}
