import React from 'react';
import PropTypes from 'prop-types';

// A class component with a static class field.
export default class Counter extends React.Component {
  static propTypes = {
    start: PropTypes.number,
    label: PropTypes.node,
  };

  constructor(props) {
    super(props);
    this.state = { count: props.start };
  }

  render() {
    return (
      <span data-count={this.state.count}>
        {this.props.label}: {this.state.count}
      </span>
    );
  }
}
