import React from 'react';

export default function About({ who }) {
  return <p>About {who}</p>;
}
