import React from 'react';
import PropTypes from 'prop-types';

// A function component with assigned prop types.
export function Greeting({ name, excited }) {
  return <p className="greeting">Hello, {name}{excited ? '!' : '.'}</p>;
}

Greeting.propTypes = {
  name: PropTypes.string.isRequired,
  excited: PropTypes.bool,
};

Greeting.defaultProps = { excited: false };
