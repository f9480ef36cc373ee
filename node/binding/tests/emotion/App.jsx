import { css, Global, keyframes } from '@emotion/react';
import styled from '@emotion/styled';

const spin = keyframes`
  from { transform: rotate(0deg); }
  to { transform: rotate(360deg); }
`;
const accent = 'tomato';
const title = css`
  color: ${accent};
  font-size: 18px; // a line comment
  /* a block
     comment */
  background: url(http://example.com/a.png);
`;
const box = css({ padding: 8, margin: 2 });
const Title = styled.h1`
  font-weight: bold;
  animation: ${spin} 1s linear infinite;
`;
const Base = ({ className, children }) => <section className={className}>{children}</section>;
const Panel = styled(Base)`
  border: 1px solid ${(p) => p.tone};
  & ${Title} { margin: 0; }
`;
const Badge = styled('span', { shouldForwardProp: (p) => p !== 'big' })((p) => ({ fontSize: p.big ? 20 : 10 }));
const Pill = styled.em({ borderRadius: 4 });
const sizes = { wide: css({ width: '100%' }), 'narrow one': css({ width: 10 }) };
const note = "é", quiet = css`opacity: 0.5`;

export default function App() {
  return (
    <div css={[title, box]}>
      <Global styles={css`body { margin: 0; }`} />
      <Title>Hello {note}</Title>
      <Panel tone="navy"><Title>Inner</Title><Badge big>b</Badge><Badge>s</Badge></Panel>
      <Pill>p</Pill>
      <p css={sizes.wide}>w</p>
      <p css={sizes['narrow one']}>n</p>
      <i css={quiet}>q</i>
    </div>
  );
}
