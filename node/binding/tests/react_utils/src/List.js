import React, { PureComponent } from 'react';
import PropTypes, { arrayOf, string } from 'prop-types';

// Prop types behind a NODE_ENV check, a shared shape and an arrow component.
const itemShape = PropTypes.shape({ id: string, text: string });

export const Item = ({ item }) => <li key={item.id}>{item.text}</li>;

class List extends PureComponent {
  render() {
    return <ul>{this.props.items.map((item) => <Item key={item.id} item={item} />)}</ul>;
  }
}

if (process.env.NODE_ENV !== 'production') {
  List.propTypes = { items: arrayOf(itemShape).isRequired };
}

Item.propTypes = { item: itemShape };

export { List };
