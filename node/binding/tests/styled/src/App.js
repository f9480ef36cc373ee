import React from 'react';
import styled from 'styled-components';
import Button, { Link, Toolbar } from './Button';
import Card, { GlobalStyle } from './Card';
import Layout from './1col/Layout';

const Wrapper = styled.main`
  padding: 4em;
  background: papayawhip;
`;

export const names = { Wrapper, Button, Link };

export default function App() {
  return (
    <Wrapper>
      <GlobalStyle font="Georgia" />
      <Layout gap={8}>
        <Toolbar>
          <Button>Normal</Button>
          <Button $primary size="large">
            Primary
          </Button>
          <Link to="/next">next</Link>
        </Toolbar>
        <Card title="Hello" />
        <Card accent="teal">body</Card>
      </Layout>
    </Wrapper>
  );
}
