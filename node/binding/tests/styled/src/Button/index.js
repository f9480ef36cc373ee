import React from 'react';
import styled, { css } from 'styled-components';

const sizes = {
  small: css`
    padding: 2px 4px;
    font-size: 12px;
  `,
  large: css`
    padding: 8px 16px;
    font-size: 18px;
  `,
};

export const Button = styled.button`
  color: ${(p) => (p.$primary ? 'white' : 'palevioletred')};
  background: ${(p) => (p.$primary ? 'palevioletred' : 'white')};
  ${(p) => sizes[p.size || 'small']}
  border: 2px solid palevioletred; // the brand colour
  /* hover and small screens */
  &:hover { opacity: 0.8; }
  & + & { margin-left: 4px; }
  @media (max-width: 600px) {
    width: 100%;
  }
`;

export const Link = styled.a.attrs((p) => ({ href: p.to, target: '_blank' }))`
  text-decoration: none;
  background: url(http://example.com/a.png);
  &::after { content: ' → '; }
`;

export function Toolbar({ children }) {
  return <nav className="toolbar">{children}</nav>;
}

export default Button;
