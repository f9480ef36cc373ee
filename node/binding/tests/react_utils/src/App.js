import React from 'react';
import * as PT from 'prop-types';
import { Greeting } from './Greeting.js';
import Counter from './Counter.js';
import { List } from './List.js';

export default function App({ user }) {
  return (
    <main>
      <Greeting name={user} excited />
      <Counter start={3} label="clicks" />
      <List items={[{ id: 'a', text: 'first' }, { id: 'b', text: 'second' }]} />
    </main>
  );
}

App.propTypes = { user: PT.string };
