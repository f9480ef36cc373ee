import React from 'react';
import styled, { css, keyframes, createGlobalStyle } from 'styled-components';
import Button from './Button';

const fadeIn = keyframes`
  from { opacity: 0; }
  to   { opacity: 1; }
`;

export const GlobalStyle = createGlobalStyle`
  body {
    margin: 0;
    font-family: ${(p) => p.font}, sans-serif;
  }
`;

const Frame = styled.section`
  animation: ${fadeIn} 1s ease-in;
  border: 1px solid ${(p) => p.theme.border || '#ccc'};
  > h2 { margin: 0 0 8px; }
  .note, .hint { color: gray; }
`;

const Title = ({ className, children }) => <h2 className={className}>{children}</h2>;

const FancyTitle = styled(Title)`
  font-weight: ${(p) => (p.$bold ? 700 : 400)};
  ${(p) =>
    p.$underline &&
    css`
      text-decoration: underline;
    `}
`;

const BigButton = styled(Button).withConfig({ shouldForwardProp: (prop) => prop !== 'hidden' })`
  font-size: 20px;
`;

const styles = { header: { title: 'Card' } };

export default function Card({ title, accent = 'tomato', children }) {
  const pad = 12;
  return (
    <Frame theme={{ border: accent }}>
      <FancyTitle $bold $underline>
        {title || styles.header.title}
      </FancyTitle>
      <p css="color: navy; margin: 0;">plain css prop</p>
      <p css={`color: ${accent}; padding: ${pad}px;`}>interpolated css prop</p>
      <div css={{ color: accent, fontSize: 14, ':hover': { color: 'black' } }}>object css prop</div>
      <BigButton css={css`letter-spacing: 1px;`} hidden>
        big
      </BigButton>
      {children}
    </Frame>
  );
}
